#include "http_request.h"

#include <cstring>

namespace ow {

namespace {

// RFC 9110 token characters, which is what a method name is made of.
bool _is_tchar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// A request target is printable ASCII without spaces; nothing is decoded.
bool _is_target_char(char c)
{
    return c > 0x20 && c < 0x7f;
}

bool _is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

HeadStatus RequestHeadParser::feed(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (_status == HeadStatus::INCOMPLETE && left > 0) {
        const int limit = _in_headers ? MAX_HEADER_LINE : MAX_REQUEST_LINE;
        const HeadStatus too_long = _in_headers ? HeadStatus::HEADER_FIELDS_TOO_LARGE : HeadStatus::URI_TOO_LONG;
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(left)));
        if (!lf) {
            // An unfinished line is too long as soon as even a CR LF right
            // after it could not bring it back within the limit. Nothing
            // beyond limit + 1 bytes is ever kept.
            const qsizetype n = _line.size() + left;
            const char last = p[left - 1];
            if (n > limit + 1 || (n == limit + 1 && last != '\r'))
                return _status = too_long;
            _line.append(p, left);
            return _status;
        }
        const qsizetype piece = lf - p;
        if (_line.size() + piece > limit + 1)
            return _status = too_long;
        QByteArrayView line;
        if (_line.isEmpty()) {
            line = QByteArrayView(p, piece);
        } else {
            _line.append(p, piece);
            line = _line;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > limit)
            return _status = too_long;
        _status = _end_line(line);
        _line.clear();
        p = lf + 1;
        left -= piece + 1;
    }
    return _status;
}

HeadStatus RequestHeadParser::_end_line(QByteArrayView line)
{
    if (!_in_headers) {
        if (line.isEmpty())
            return HeadStatus::EMPTY;
        _pending = _parse_request_line(line);
        if (_pending == HeadStatus::BAD_REQUEST)
            return _pending;
        _in_headers = true;
        return HeadStatus::INCOMPLETE;
    }
    if (line.isEmpty())
        return _pending;
    if (++_header_lines > MAX_HEADER_LINES)
        return HeadStatus::HEADER_FIELDS_TOO_LARGE;
    return HeadStatus::INCOMPLETE;
}

// method SP target SP HTTP/d.d, each separated by exactly one space.
HeadStatus RequestHeadParser::_parse_request_line(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    if (first <= 0)
        return HeadStatus::BAD_REQUEST;
    const QByteArrayView request_method = line.first(first);
    const QByteArrayView rest = line.sliced(first + 1);
    const qsizetype second = rest.indexOf(' ');
    if (second <= 0)
        return HeadStatus::BAD_REQUEST;
    const QByteArrayView request_target = rest.first(second);
    const QByteArrayView version = rest.sliced(second + 1);

    for (char c : request_method)
        if (!_is_tchar(c))
            return HeadStatus::BAD_REQUEST;
    for (char c : request_target)
        if (!_is_target_char(c))
            return HeadStatus::BAD_REQUEST;
    if (version.size() != 8 || !version.startsWith("HTTP/") || !_is_digit(version[5]) || version[6] != '.'
        || !_is_digit(version[7]))
        return HeadStatus::BAD_REQUEST;

    _method = request_method.toByteArray();
    _target = request_target.toByteArray();
    // Method names are case-sensitive: "get" is not GET.
    return request_method == "GET" ? HeadStatus::OK : HeadStatus::NOT_IMPLEMENTED;
}

RequestHead parse_request_head(QByteArrayView bytes)
{
    RequestHeadParser parser;
    parser.feed(bytes);
    return {parser.status(), parser.method(), parser.target()};
}

} // namespace ow
