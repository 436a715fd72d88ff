#pragma once
// Reads the head of an HTTP request (request line and header lines up to the
// first empty line) and decides how the level server answers it. Pure: bytes
// in, a verdict out, no sockets and no clock, so it can be tested and fuzzed
// on its own.
//
// Bytes may be fed in pieces of any size; the verdict is the same however the
// input is split, and once it is final further bytes change nothing. Lines end
// in CR LF or a bare LF. Header lines are counted and measured but not
// otherwise read: no header changes the answer, and a body is never read.

#include <QByteArray>
#include <QByteArrayView>

namespace ow {

// Longest request line and header line, without the line end. 8 KiB is what
// common servers allow and far more than any real client of ours sends.
constexpr int MAX_REQUEST_LINE = 8192;
constexpr int MAX_HEADER_LINE = 8192;
constexpr int MAX_HEADER_LINES = 100;

enum class HeadStatus {
    INCOMPLETE,              // need more bytes
    OK,                      // a complete GET request; target() holds its target
    EMPTY,                   // the request line was empty: close without answering
    BAD_REQUEST,             // 400: the request line does not parse
    NOT_IMPLEMENTED,         // 501: a well-formed request with a method other than GET
    URI_TOO_LONG,            // 414: the request line is longer than MAX_REQUEST_LINE
    HEADER_FIELDS_TOO_LARGE, // 431: a header line too long, or too many of them
};

class RequestHeadParser
{
public:
    // Takes the next bytes of the connection and returns the verdict so far.
    // Bytes after the end of the head, or after a final verdict, are ignored.
    HeadStatus feed(QByteArrayView bytes);
    HeadStatus status() const { return _status; }
    // Valid once status() is OK (and, for the method, NOT_IMPLEMENTED).
    const QByteArray &method() const { return _method; }
    const QByteArray &target() const { return _target; }

private:
    HeadStatus _end_line(QByteArrayView line);
    HeadStatus _parse_request_line(QByteArrayView line);

    HeadStatus _status = HeadStatus::INCOMPLETE;
    // Verdict of a well-formed request line, given once the head is complete.
    HeadStatus _pending = HeadStatus::INCOMPLETE;
    bool _in_headers = false;
    int _header_lines = 0;
    QByteArray _line; // the unfinished current line, never beyond its limit + 1 byte
    QByteArray _method;
    QByteArray _target;
};

// The whole input at once.
struct RequestHead {
    HeadStatus status = HeadStatus::INCOMPLETE;
    QByteArray method;
    QByteArray target;
};
RequestHead parse_request_head(QByteArrayView bytes);

} // namespace ow
