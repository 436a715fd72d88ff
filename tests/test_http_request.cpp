// The request-head parser and the responses built from its verdicts: pure
// functions, tested here byte for byte without any socket.

#include "http_request.h"
#include "http_response.h"

#include <QLocale>
#include <QTest>

using namespace ow;
// QTest stores the columns of a data table by their Qt meta-type, which addColumn<HeadStatus> and
// QFETCH look up. The macro has to stand at global scope, outside the namespace below, hence the
// qualified name.
Q_DECLARE_METATYPE(ow::HeadStatus)

namespace {

// The fixed parts take 14 bytes, five for "GET /" and nine for " HTTP/1.0", so `length` must be at
// least 14; below that the padding is empty and the line comes out longer than asked. No line end
// is added, since callers test CR LF, LF and none.
QByteArray _request_line_of(int length)
{
    // "GET /aaaa… HTTP/1.0", exactly `length` bytes.
    QByteArray line = "GET /";
    // A length of 20 gives 20 - 5 - 9 = 6 letters. The target, slash included, is then length - 13
    // bytes, which the limit rows in parse_data rely on.
    line += QByteArray(length - line.size() - 9, 'a');
    return line + " HTTP/1.0";
}

// `length` leaves out the CR LF that follows each line. The empty line that ends a head is left to
// the caller, so finished and unfinished heads can both be built from this.
QByteArray _headers(int count, int length = 12)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QByteArray line = "X-" + QByteArray::number(i) + ": ";
        out += line + QByteArray(length - line.size(), 'v') + "\r\n";
    }
    return out;
}

} // namespace

// QTest runs a slot once for each row added by its partner ending in _data. The tests follow a
// request through its stages: bytes become a verdict and a target, these become a status code, and
// a code becomes the whole response. There are no fields, so no slot depends on another having
// run.
class TestHttpRequest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The target column counts only in rows that expect OK; the others leave it empty, and parse()
    // does not compare it there.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<HeadStatus>("status");
        QTest::addColumn<QByteArray>("target");

        const auto OK = HeadStatus::OK;
        const auto MORE = HeadStatus::INCOMPLETE;
        const auto BAD = HeadStatus::BAD_REQUEST;
        const auto NOT_IMPL = HeadStatus::NOT_IMPLEMENTED;
        const QByteArray level = LEVEL_PATH;

        QTest::newRow("plain GET") << QByteArray("GET /owlevel.txt HTTP/1.0\r\n\r\n") << OK << level;
        QTest::newRow("bare LF line ends") << QByteArray("GET /owlevel.txt HTTP/1.1\nHost: a\n\n") << OK << level;
        QTest::newRow("keep-alive asked")
            << QByteArray("GET /owlevel.txt HTTP/1.1\r\nHost: a\r\nConnection: keep-alive\r\n\r\n") << OK << level;
        QTest::newRow("any version") << QByteArray("GET /owlevel.txt HTTP/9.9\r\n\r\n") << OK << level;
        QTest::newRow("query kept in target")
            << QByteArray("GET /owlevel.txt?x=1 HTTP/1.0\r\n\r\n") << OK << QByteArray("/owlevel.txt?x=1");
        // %6F is an 'o', so decoding would turn this into the level's own path. The target must
        // come out as it was sent.
        QTest::newRow("nothing decoded") << QByteArray("GET /%6Fwlevel.txt HTTP/1.0\r\n\r\n") << OK
                                         << QByteArray("/%6Fwlevel.txt");
        QTest::newRow("bytes after the head ignored")
            << QByteArray("GET / HTTP/1.0\r\n\r\nGARBAGE\r\n\r\n") << OK << QByteArray("/");
        QTest::newRow("header lines not judged")
            << QByteArray("GET / HTTP/1.0\r\nno colon\r\n \tfolded\r\n\x01\xff\r\n\r\n") << OK << QByteArray("/");

        // Without its empty line a head stays INCOMPLETE, even when the request line is already
        // complete and well formed.
        QTest::newRow("nothing yet") << QByteArray() << MORE << QByteArray();
        QTest::newRow("unfinished request line") << QByteArray("GET /owlevel.txt HTTP/1.0") << MORE << QByteArray();
        QTest::newRow("no empty line yet")
            << QByteArray("GET /owlevel.txt HTTP/1.0\r\nHost: a\r\n") << MORE << QByteArray();
        QTest::newRow("CR of the empty line only")
            << QByteArray("GET /owlevel.txt HTTP/1.0\r\n\r") << MORE << QByteArray();
        // A well-formed line with another method is not refused yet: NOT_IMPLEMENTED comes only
        // with the end of the head, unlike the bad request lines further down.
        QTest::newRow("other method waits for the head")
            << QByteArray("POST /owlevel.txt HTTP/1.0\r\n") << MORE << QByteArray();

        QTest::newRow("empty request line") << QByteArray("\r\n") << HeadStatus::EMPTY << QByteArray();
        // The empty first line settles the verdict, so the good request after it is not looked at.
        QTest::newRow("empty request line, LF")
            << QByteArray("\nGET /owlevel.txt HTTP/1.0\r\n\r\n") << HeadStatus::EMPTY << QByteArray();

        QTest::newRow("HEAD") << QByteArray("HEAD /owlevel.txt HTTP/1.0\r\n\r\n") << NOT_IMPL << QByteArray();
        QTest::newRow("POST with body") << QByteArray("POST /owlevel.txt HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello")
                                        << NOT_IMPL << QByteArray();
        QTest::newRow("lower-case get") << QByteArray("get /owlevel.txt HTTP/1.0\r\n\r\n") << NOT_IMPL << QByteArray();
        // '-', '.' and '~' may stand in a method, so this is an unknown method and not a bad
        // request. The '(' in "G(T" below is refused as a character.
        QTest::newRow("odd token method") << QByteArray("X-Y.Z~ / HTTP/1.0\r\n\r\n") << NOT_IMPL << QByteArray();

        // Bad request lines are answered at once, without waiting for headers.
        QTest::newRow("one word") << QByteArray("GARBAGE\r\n") << BAD << QByteArray();
        QTest::newRow("no version") << QByteArray("GET /owlevel.txt\r\n") << BAD << QByteArray();
        QTest::newRow("two spaces") << QByteArray("GET  /owlevel.txt HTTP/1.0\r\n") << BAD << QByteArray();
        // The two spaces enclose an empty target. Words are separated by exactly one space, so a
        // run of spaces is not folded into one.
        QTest::newRow("no target") << QByteArray("GET  HTTP/1.0\r\n") << BAD << QByteArray();
        QTest::newRow("leading space") << QByteArray(" GET /owlevel.txt HTTP/1.0\r\n") << BAD << QByteArray();
        QTest::newRow("trailing space") << QByteArray("GET /owlevel.txt HTTP/1.0 \r\n") << BAD << QByteArray();
        QTest::newRow("four words") << QByteArray("GET /owlevel.txt HTTP/1.0 x\r\n") << BAD << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("GET /owlevel.txt FTP/1.0\r\n") << BAD << QByteArray();
        // A version is one digit, a dot and one digit: 9.9 passes above, 1.10 does not.
        QTest::newRow("long version") << QByteArray("GET /owlevel.txt HTTP/1.10\r\n") << BAD << QByteArray();
        QTest::newRow("lower-case http") << QByteArray("GET /owlevel.txt http/1.0\r\n") << BAD << QByteArray();
        QTest::newRow("letters for digits") << QByteArray("GET /owlevel.txt HTTP/a.b\r\n") << BAD << QByteArray();
        QTest::newRow("space in target") << QByteArray("GET /owl evel.txt HTTP/1.0\r\n") << BAD << QByteArray();
        QTest::newRow("non-ASCII target") << QByteArray("GET /\xc3\xa9 HTTP/1.0\r\n") << BAD << QByteArray();
        QTest::newRow("tab separator") << QByteArray("GET\t/owlevel.txt HTTP/1.0\r\n") << BAD << QByteArray();
        QTest::newRow("bad method character") << QByteArray("G(T /owlevel.txt HTTP/1.0\r\n") << BAD << QByteArray();
        // The explicit size of 16 keeps the bytes after the NUL; without it the array would end
        // there and hold just "G".
        QTest::newRow("NUL in method") << QByteArray("G\0T / HTTP/1.0\r\n", 16) << BAD << QByteArray();
        // Only the CR right before the LF belongs to the line end. The first one stays in the line
        // and spoils the version.
        QTest::newRow("two CRs") << QByteArray("GET /owlevel.txt HTTP/1.0\r\r\n") << BAD << QByteArray();
        QTest::newRow("whitespace only") << QByteArray(" \r\n") << BAD << QByteArray();

        // Limits, at and just past each bound.
        const int R = MAX_REQUEST_LINE;
        const int H = MAX_HEADER_LINE;
        // The limit leaves out the line end, so R bytes pass with CR LF and with LF alone. The
        // expected target drops the 4 bytes of "GET " and the 9 of " HTTP/1.0", which leaves R -
        // 13.
        QTest::newRow("request line at limit") << _request_line_of(R) + "\r\n\r\n"
                                               << OK << _request_line_of(R).mid(4, R - 13);
        QTest::newRow("request line at limit, LF") << _request_line_of(R) + "\n\n"
                                                   << OK << _request_line_of(R).mid(4, R - 13);
        QTest::newRow("request line past limit") << _request_line_of(R + 1) + "\r\n\r\n"
                                                 << HeadStatus::URI_TOO_LONG << QByteArray();
        QTest::newRow("request line past limit, LF") << _request_line_of(R + 1) + "\n\n"
                                                     << HeadStatus::URI_TOO_LONG << QByteArray();
        // The verdict falls as soon as the line is too long, so a client that never ends its line
        // is answered too.
        QTest::newRow("past limit, unfinished") << _request_line_of(R + 1) << HeadStatus::URI_TOO_LONG << QByteArray();
        // R + 1 bytes have arrived, but the last may be half of a CR LF and must not count yet.
        // The next row shows it counting once another byte than LF follows.
        QTest::newRow("at limit with its CR") << _request_line_of(R) + "\r" << MORE << QByteArray();
        QTest::newRow("CR inside counts") << _request_line_of(R) + "\rx" << HeadStatus::URI_TOO_LONG << QByteArray();
        QTest::newRow("header line at limit") << "GET / HTTP/1.0\r\n" + _headers(1, H) + "\r\n"
                                              << OK << QByteArray("/");
        QTest::newRow("header line past limit") << "GET / HTTP/1.0\r\n" + _headers(1, H + 1) + "\r\n"
                                                << HeadStatus::HEADER_FIELDS_TOO_LARGE << QByteArray();
        // chopped(2) takes off the CR LF, so the header line is one byte too long and still open.
        QTest::newRow("header past limit, unfinished") << "GET / HTTP/1.0\r\n" + _headers(1, H + 1).chopped(2)
                                                       << HeadStatus::HEADER_FIELDS_TOO_LARGE << QByteArray();
        QTest::newRow("header lines at limit") << "GET / HTTP/1.0\r\n" + _headers(MAX_HEADER_LINES) + "\r\n"
                                               << OK << QByteArray("/");
        QTest::newRow("header lines past limit") << "GET / HTTP/1.0\r\n" + _headers(MAX_HEADER_LINES + 1) + "\r\n"
                                                 << HeadStatus::HEADER_FIELDS_TOO_LARGE << QByteArray();
        // The head has no empty line yet, so the header limit is met before the method could be
        // refused.
        QTest::newRow("431 before 501") << "POST / HTTP/1.0\r\n" + _headers(MAX_HEADER_LINES + 1)
                                        << HeadStatus::HEADER_FIELDS_TOO_LARGE << QByteArray();
        QTest::newRow("long body never read")
            << QByteArray("POST / HTTP/1.0\r\n\r\n") + QByteArray(100000, 'x') << NOT_IMPL << QByteArray();
    }

    // Each row is parsed whole, in two pieces and byte by byte. The latter two are compared with
    // the first, so their targets must agree for failed requests as well.
    void parse()
    {
        QFETCH(QByteArray, input);
        QFETCH(HeadStatus, status);
        QFETCH(QByteArray, target);

        const RequestHead whole = parse_request_head(input);
        QCOMPARE(whole.status, status);
        if (status == HeadStatus::OK) {
            QCOMPARE(whole.method, QByteArray("GET"));
            QCOMPARE(whole.target, target);
        }

        // Split in two anywhere, or fed a byte at a time, the verdict is the same.
        for (qsizetype cut = 0; cut <= input.size(); cut += input.size() > 2000 ? 97 : 1) {
            // A parser keeps its verdict, so each cut needs a new one. Cut 0 makes the first piece
            // empty. Inputs over 2000 bytes are cut at every 97th byte only, to keep the number of
            // runs down.
            RequestHeadParser parser;
            parser.feed(QByteArrayView(input).first(cut));
            QCOMPARE(parser.feed(QByteArrayView(input).sliced(cut)), status);
            QCOMPARE(parser.target(), whole.target);
        }
        // Bytes go on being fed after the verdict, which must not change it. For the empty input
        // the loop does not run, so a new parser has to report INCOMPLETE by itself.
        RequestHeadParser bytewise;
        for (char c : input)
            bytewise.feed(QByteArrayView(&c, 1));
        QCOMPARE(bytewise.status(), status);
        QCOMPARE(bytewise.target(), whole.target);
    }

    void final_verdict_sticks()
    {
        RequestHeadParser parser;
        QCOMPARE(parser.feed("GET /owlevel.txt HTTP/1.0\r\n\r\n"), HeadStatus::OK);
        // By itself this line is a bad request; after OK it must change neither verdict nor
        // target.
        QCOMPARE(parser.feed("GARBAGE\r\n"), HeadStatus::OK);
        QCOMPARE(parser.target(), QByteArray(LEVEL_PATH));
    }

    void response_status_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::newRow("level") << QByteArray("GET /owlevel.txt HTTP/1.0\r\n\r\n") << 200;
        QTest::newRow("query") << QByteArray("GET /owlevel.txt?x=1 HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("upper case") << QByteArray("GET /OWLEVEL.TXT HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("root") << QByteArray("GET / HTTP/1.0\r\n\r\n") << 404;
        // The parser accepts a target without a leading slash, so this is a path not found and not
        // a bad request.
        QTest::newRow("absolute form") << QByteArray("GET http://a/owlevel.txt HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("trailing slash") << QByteArray("GET /owlevel.txt/ HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("HEAD") << QByteArray("HEAD /owlevel.txt HTTP/1.0\r\n\r\n") << 501;
        QTest::newRow("bad") << QByteArray("GARBAGE\r\n") << 400;
        QTest::newRow("too long") << _request_line_of(MAX_REQUEST_LINE + 1) << 414;
        QTest::newRow("too many headers") << "GET / HTTP/1.0\r\n" + _headers(MAX_HEADER_LINES + 1) << 431;
        // An empty request line maps to 0, which is no HTTP status.
        QTest::newRow("empty") << QByteArray("\r\n") << 0;
    }

    void response_status()
    {
        QFETCH(QByteArray, input);
        const RequestHead head = parse_request_head(input);
        // The slot has the function's name and hides it inside the class, so the call must be
        // qualified.
        QTEST(ow::response_status(head.status, head.target), "code");
    }

    void http_date_data()
    {
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<QByteArray>("date");
        QTest::newRow("epoch") << qint64(0) << QByteArray("Thu, 01 Jan 1970 00:00:00 GMT");
        QTest::newRow("RFC example") << qint64(784111777) << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT");
        QTest::newRow("leap day") << qint64(951782400) << QByteArray("Tue, 29 Feb 2000 00:00:00 GMT");
        // One second before 2027 in GMT. In the zone set by http_date(), five and a half hours
        // ahead, it is already 1 January, so a date made from local time would fail here.
        QTest::newRow("end of a year") << qint64(1798761599) << QByteArray("Thu, 31 Dec 2026 23:59:59 GMT");
    }

    void http_date()
    {
        QFETCH(qint64, secs);
        QFETCH(QByteArray, date);
        // English and GMT whatever the locale and time zone.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray tz = qgetenv("TZ");
        qputenv("TZ", "Asia/Kolkata");
        // The result is kept and compared only after locale and TZ are restored: a failing
        // QCOMPARE returns at once and would leave both changed for the tests that follow.
        const QByteArray got = ow::http_date(secs);
        QLocale::setDefault(saved);
        if (tz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", tz);
        QCOMPARE(got, date);
    }

    void responses_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "Server: RAZirava\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n";
        QTest::newRow("200") << 200
                             << "HTTP/1.0 200 OK\r\n" + head
                + "Content-Type: text/plain\r\nContent-Length: 5\r\n\r\nlevel";
        // Unlike the error pages, a 404 has no body and no content headers; the empty line follows
        // the date directly.
        QTest::newRow("404") << 404 << "HTTP/1.0 404 Not Found\r\n" + head + "\r\n";
        const auto error = [&head](const QByteArray &status) {
            const QByteArray page = "<!DOCTYPE html>\n<html><head><title>" + status + "</title></head>\n<body><h1>"
                + status + "</h1></body></html>\n";
            // The length is counted from the page itself, since the status text stands in it
            // twice.
            return "HTTP/1.0 " + status + "\r\n" + head + "Content-Type: text/html; charset=utf-8\r\nContent-Length: "
                + QByteArray::number(page.size()) + "\r\n\r\n" + page;
        };
        QTest::newRow("400") << 400 << error("400 Bad Request");
        QTest::newRow("414") << 414 << error("414 URI Too Long");
        QTest::newRow("431") << 431 << error("431 Request Header Fields Too Large");
        QTest::newRow("501") << 501 << error("501 Not Implemented");
    }

    void responses()
    {
        QFETCH(int, code);
        // The date is passed in, so the bytes can be compared exactly. The body "level" is passed
        // for each code, but only the 200 response may contain it.
        QTEST(build_response(code, "Sun, 06 Nov 1994 08:49:37 GMT", "level"), "expected");
    }
};

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "test_http_request.moc"
