#include "http_response.h"

#include <QDateTime>

namespace ow {

namespace {

const char *_reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    default:
        return "Internal Server Error";
    }
}

void _append_number(QByteArray &out, qint64 n, int width)
{
    out.append(QByteArray::number(n).rightJustified(width, '0'));
}

} // namespace

int response_status(HeadStatus status, QByteArrayView target)
{
    switch (status) {
    case HeadStatus::OK:
        return target == LEVEL_PATH ? 200 : 404;
    case HeadStatus::BAD_REQUEST:
        return 400;
    case HeadStatus::NOT_IMPLEMENTED:
        return 501;
    case HeadStatus::URI_TOO_LONG:
        return 414;
    case HeadStatus::HEADER_FIELDS_TOO_LARGE:
        return 431;
    case HeadStatus::EMPTY:
    case HeadStatus::INCOMPLETE:
        break;
    }
    return 0;
}

QByteArray http_date(qint64 secs_since_epoch)
{
    // Spelled out by hand: month and day names must not follow the locale.
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs_since_epoch, Qt::UTC);
    const QDate d = t.date();
    const QTime tm = t.time();
    QByteArray out;
    out.reserve(29);
    out.append(days[d.dayOfWeek() - 1]).append(", ");
    _append_number(out, d.day(), 2);
    out.append(' ').append(months[d.month() - 1]).append(' ');
    _append_number(out, d.year(), 4);
    out.append(' ');
    _append_number(out, tm.hour(), 2);
    out.append(':');
    _append_number(out, tm.minute(), 2);
    out.append(':');
    _append_number(out, tm.second(), 2);
    out.append(" GMT");
    return out;
}

QByteArray build_response(int status, QByteArrayView date, QByteArrayView level_text)
{
    const QByteArray code = QByteArray::number(status);
    const char *reason = _reason_phrase(status);
    QByteArray out;
    out.reserve(200 + level_text.size());
    out.append("HTTP/1.0 ").append(code).append(' ').append(reason).append("\r\n");
    out.append("Server: ").append(SERVER_NAME).append("\r\n");
    out.append("Date: ").append(date).append("\r\n");
    if (status == 200) {
        out.append("Content-Type: text/plain\r\nContent-Length: ")
            .append(QByteArray::number(level_text.size()))
            .append("\r\n\r\n")
            .append(level_text);
    } else if (status == 404) {
        // No body: the client sees its end when the connection closes.
        out.append("\r\n");
    } else {
        const QByteArray title = code + ' ' + reason;
        const QByteArray page = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head>\n<body><h1>" + title
            + "</h1></body></html>\n";
        out.append("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
            .append(QByteArray::number(page.size()))
            .append("\r\n\r\n")
            .append(page);
    }
    return out;
}

} // namespace ow
