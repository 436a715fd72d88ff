#pragma once
// The bytes the level server sends back: which status a request gets, and the
// response for that status. Every response is HTTP/1.0 and is followed by the
// connection closing, so there is no keep-alive to negotiate. Pure: the date
// and the level text come in from the caller.

#include "http_request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace ow {

// The one resource served, compared byte for byte with the request target.
constexpr char LEVEL_PATH[] = "/owlevel.txt";
constexpr char SERVER_NAME[] = "RAZirava";

// The status code a finished head is answered with, or 0 when the connection
// is to be closed without an answer (an empty request line).
int response_status(HeadStatus status, QByteArrayView target);

// An HTTP date, e.g. "Sun, 06 Nov 1994 08:49:37 GMT": English names and GMT
// whatever the locale or time zone of the machine.
QByteArray http_date(qint64 secs_since_epoch);

// The whole response for a status: status line, Server, Date, then for 200
// the level text as a plain-text body, for 404 nothing more, and for the
// error statuses a short HTML page.
QByteArray build_response(int status, QByteArrayView date, QByteArrayView level_text = {});

} // namespace ow
