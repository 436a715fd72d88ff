/*
 * Writes a JSON document out as the calls come, indented by four spaces for each open container.
 * One stack with an entry for each open object or array gives both the depth and whether a comma
 * is due. Keys and values alike get their separator from one helper before their own text. The
 * caller keeps the order: in an object a key before each value, and one end for each begin.
 */
#include "json_writer.h"

namespace ow::levels {

namespace {

const char HEX_DIGITS[] = "0123456789abcdef";

void _append_escape(QByteArray &json, char16_t unit)
{
    json += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        json += HEX_DIGITS[(unit >> shift) & 0xF];
}

} // namespace

QByteArray json_string(QStringView text)
{
    QByteArray json;
    json.reserve(text.size() + 2);
    json += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80) {
            // Both halves of a pair must be converted together, since neither is a character
            // alone; a high half at the very end of the text has no partner.
            const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (QChar::isSurrogate(unit) && !pair) {
                // Not a character UTF-8 can carry; Qt writes it as an escape.
                _append_escape(json, unit);
                continue;
            }
            json += text.mid(i, pair ? 2 : 1).toUtf8();
            i += pair ? 1 : 0;
            continue;
        }
        switch (unit) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\b':
            json += "\\b";
            break;
        case '\f':
            json += "\\f";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (unit < 0x20)
                _append_escape(json, unit);
            else
                json += char(unit);
        }
    }
    json += '"';
    return json;
}

JsonWriter::JsonWriter(OutputStream &out)
    : _out(out)
{
}

// A value after a key stays on the key's line. Otherwise the first member of a container gets a
// line end, later ones a comma too; with two containers open the indent is 8 spaces.
void JsonWriter::_before_value()
{
    if (_after_key) {
        _after_key = false;
        return;
    }
    if (_filled.empty())
        return;
    _out << (_filled.back() ? ",\n" : "\n") << QByteArray(4 * qsizetype(_filled.size()), ' ');
    _filled.back() = true;
}

void JsonWriter::_begin(char bracket)
{
    // The separator belongs to the container around this one, so it comes before the push.
    _before_value();
    _out << bracket;
    _filled.push_back(false);
}

void JsonWriter::_end(char bracket)
{
    // Popped first, so that the closing bracket is indented like the line of its begin.
    _filled.pop_back();
    _out << '\n' << QByteArray(4 * qsizetype(_filled.size()), ' ') << bracket;
    // The document ends with a line end, as Qt's does.
    if (_filled.empty())
        _out << '\n';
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
    _out << json_string(QString::fromUtf8(name)) << ": ";
    _after_key = true;
    return *this;
}

void JsonWriter::value(QStringView text)
{
    _before_value();
    _out << json_string(text);
}

void JsonWriter::value(QLatin1String text)
{
    value(QString(text));
}

void JsonWriter::value(qint64 number)
{
    _before_value();
    _out << QByteArray::number(number);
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
