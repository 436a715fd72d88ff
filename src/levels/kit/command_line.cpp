#include "command_line.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace ow::levels {

namespace {

constexpr char16_t ESCAPED_BYTE_BASE = 0xDC00;

bool _is_escaped_byte(QChar unit)
{
    return unit.unicode() >= ESCAPED_BYTE_BASE + 0x80 && unit.unicode() <= ESCAPED_BYTE_BASE + 0xFF;
}

#ifndef Q_OS_WIN
bool _continues(const unsigned char *p, qsizetype n, qsizetype at, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return at < n && p[at] >= low && p[at] <= high;
}

// The length of the well-formed UTF-8 sequence at the start of p (Unicode's
// table 3-7: no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
qsizetype _sequence_length(const unsigned char *p, qsizetype n)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return _continues(p, n, 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return _continues(p, n, 1, low, high) && _continues(p, n, 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return _continues(p, n, 1, low, high) && _continues(p, n, 2) && _continues(p, n, 3) ? 4 : 0;
    }
    return 0;
}

// Qt has no reversible decoding (see the header); this is it.
QString _decode_argument(const QByteArray &bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString decoded;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype length = _sequence_length(p + i, n - i);
        if (length == 0) {
            decoded += QChar(char16_t(ESCAPED_BYTE_BASE + p[i]));
            ++i;
        } else {
            decoded += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return decoded;
}
#endif

// UTF-8, with each escaped byte given back as itself when `raw`, or as U+FFFD.
QByteArray _encode(const QString &argument, bool raw)
{
    QByteArray encoded;
    qsizetype run = 0; // start of the text not yet encoded
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar unit = argument[i];
        const bool paired = unit.isHighSurrogate() && i + 1 < argument.size() && argument[i + 1].isLowSurrogate();
        if (paired) {
            ++i;
            continue;
        }
        if (!unit.isSurrogate())
            continue;
        encoded += QStringView(argument).mid(run, i - run).toUtf8();
        if (raw && _is_escaped_byte(unit))
            encoded += char(unit.unicode() - ESCAPED_BYTE_BASE);
        else
            encoded += "\xEF\xBF\xBD"; // U+FFFD
        run = i + 1;
    }
    encoded += QStringView(argument).mid(run).toUtf8();
    return encoded;
}

} // namespace

QStringList command_line_arguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv holds the arguments in the ANSI code page, which loses whatever
    // that cannot spell; the wide command line has them all.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
        arguments += QString::fromWCharArray(wide[i]);
    LocalFree(wide);
#else
    for (int i = 0; i < argc; ++i)
        arguments += _decode_argument(QByteArray(argv[i]));
#endif
    return arguments;
}

QString file_name_argument(const QByteArray &name)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(name);
#else
    return _decode_argument(name);
#endif
}

namespace {

// A report line is often printed by a CI job, and GitHub's runner takes a
// line for a workflow command when, after leading white space, it starts
// with "::" (::warning::, ::stop-commands::, ...), or holds the older form
// "##[" anywhere. A name never gets to do that: one that, with the colon a
// report puts after it, starts so (or starts with white space or a character
// outside ASCII, which the runner may trim, and holds "::") is written as
// ./NAME, the same file; and each '#' that would start "##[" is written
// \043, as the other escapes here are.
QByteArray _defused(QByteArray name)
{
    // The colon that follows the name in a report line counts too: ":" alone makes "::".
    const QByteArray line_start = name + ':';
    const bool may_be_trimmed = !name.isEmpty() && (name[0] == ' ' || static_cast<unsigned char>(name[0]) >= 0x80);
    if (line_start.startsWith("::") || (may_be_trimmed && line_start.contains("::")))
        name.prepend("./");
    for (qsizetype at = name.indexOf("##["); at >= 0; at = name.indexOf("##[", at + 4))
        name.replace(at, 1, "\\043");
    return name;
}

} // namespace

NativeFileName native_file_name(const QString &argument)
{
#ifdef Q_OS_WIN
    return argument;
#else
    return _encode(argument, true);
#endif
}

QByteArray printable_file_name(const QString &argument)
{
#ifdef Q_OS_WIN
    const QByteArray name = _encode(argument, false);
#else
    const QByteArray name = _encode(argument, true);
#endif
    QByteArray printable;
    printable.reserve(name.size());
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte != 0x7F) {
            printable += ch;
            continue;
        }
        switch (ch) {
        case '\n':
            printable += "\\n";
            break;
        case '\t':
            printable += "\\t";
            break;
        case '\r':
            printable += "\\r";
            break;
        default:
            printable += '\\';
            printable += char('0' + (byte >> 6));
            printable += char('0' + ((byte >> 3) & 7));
            printable += char('0' + (byte & 7));
        }
    }
    return _defused(printable);
}

QString json_file_name(const QString &argument)
{
    return QString::fromUtf8(_encode(argument, false));
}

} // namespace ow::levels
