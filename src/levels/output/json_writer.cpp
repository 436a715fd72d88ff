/*
 * Turns a sequence of begin, key, value and end calls into indented JSON text, passed straight on
 * to an OutputStream. Commas, line breaks and indents are settled just before a key or value goes
 * out, from a stack with one flag per open bracket and from whether a key was just written.
 * Callers must close brackets in reverse order of opening and follow each key with one value. A
 * failed write is remembered by the stream, so it shows when the stream's owner finishes it.
 */
#include "json_writer.h"

#include <algorithm>

namespace ow::levels {

namespace {

const char HEX_DIGITS[] = "0123456789abcdef";
// Enough for any depth a report reaches.
const char SPACES[] = "                                                                ";

void _write_escape(OutputStream &out, char16_t unit)
{
    const char escape[] = {'\\',
                           'u',
                           HEX_DIGITS[(unit >> 12) & 0xF],
                           HEX_DIGITS[(unit >> 8) & 0xF],
                           HEX_DIGITS[(unit >> 4) & 0xF],
                           HEX_DIGITS[unit & 0xF]};
    out.write(escape, sizeof escape);
}

// `text` as a JSON string, quotes included, escaped as Qt escapes it. A
// report is mostly plain ASCII, which goes out in runs.
void _write_string(OutputStream &out, QStringView text)
{
    char run[256];
    std::size_t length = 0;
    const auto end_run = [&] {
        out.write(run, qsizetype(length));
        length = 0;
    };
    out << '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\') {
            run[length++] = char(unit);
            if (length == sizeof run)
                end_run();
            continue;
        }
        // The gathered run must go out before the special character, or the two would change
        // places.
        end_run();
        if (unit >= 0x80) {
            // A surrogate pair is two units but one character, so both halves must reach toUtf8()
            // together. The length is tested before the next unit is looked at.
            const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (QChar::isSurrogate(unit) && !pair) {
                // Not a character UTF-8 can carry; Qt writes it as an escape.
                _write_escape(out, unit);
                continue;
            }
            out << text.mid(i, pair ? 2 : 1).toUtf8();
            i += pair ? 1 : 0;
            continue;
        }
        switch (unit) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\b':
            out << "\\b";
            break;
        case '\f':
            out << "\\f";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        default:
            _write_escape(out, unit);
        }
    }
    end_run();
    out << '"';
}

} // namespace

JsonWriter::JsonWriter(OutputStream &out) : _out(out)
{}

void JsonWriter::_before_value()
{
    // The key has already made the comma and the indent; its value stays on the same line.
    if (_after_key) {
        _after_key = false;
        return;
    }
    if (_filled.empty())
        return;
    // The first member only ends the bracket's line, later ones also need a comma: in [1, 2] a
    // line end comes before 1, and a comma with a line end before 2.
    _out << (_filled.back() ? ",\n" : "\n");
    _indent();
    _filled.back() = true;
}

void JsonWriter::_begin(char bracket)
{
    _before_value();
    _out << bracket;
    // Pushed only now, since _before_value() must still see the enclosing level to place this
    // bracket.
    _filled.push_back(false);
}

void JsonWriter::_end(char bracket)
{
    // Popped first, so that the closing bracket stands one level further out than the members did.
    _filled.pop_back();
    _out << '\n';
    _indent();
    _out << bracket;
    // The document ends with a line end, as Qt's does.
    if (_filled.empty())
        _out << '\n';
}

void JsonWriter::_indent()
{
    // sizeof counts the closing zero, hence one less. Nesting deeper than SPACES allows for gets
    // no further indent instead of reading past its end.
    _out.write(SPACES, std::min<qsizetype>(4 * qsizetype(_filled.size()), sizeof SPACES - 1));
}

void JsonWriter::begin_object()
{
    _begin('{');
}

void JsonWriter::end_object()
{
    _end('}');
}

void JsonWriter::begin_array()
{
    _begin('[');
}

void JsonWriter::end_array()
{
    _end(']');
}

JsonWriter &JsonWriter::key(const char *name)
{
    _before_value();
    _out << '"' << name << "\": ";
    _after_key = true;
    return *this;
}

void JsonWriter::value(QStringView text)
{
    _before_value();
    _write_string(_out, text);
}

void JsonWriter::value(QLatin1String text)
{
    value(QString(text));
}

void JsonWriter::value(qint64 number)
{
    _before_value();
    _out << number;
}

void JsonWriter::value(std::nullptr_t)
{
    _before_value();
    _out << "null";
}

void JsonWriter::number_or_null(bool present, qint64 number)
{
    if (present)
        value(number);
    else
        value(nullptr);
}

} // namespace ow::levels
