// Fuzzes the request-head parser with whatever a client might send.
// Besides the sanitizers, it checks that:
// - the verdict is the same for the bytes whole, fed one at a time, and split
//   in two at a few places the input chooses;
// - a final verdict never changes when more bytes follow;
// - only a GET of exactly "/owlevel.txt" is answered with the level (200);
// - every answer is an HTTP/1.0 response with the status it was built for.

#include "fuzz_check.h"
#include "http_request.h"
#include "http_response.h"

#include <cstdint>

using namespace ow;

namespace {

void _same(const RequestHeadParser &parser, const RequestHead &whole, const char *how)
{
    require(parser.status() == whole.status, how);
    require(parser.target() == whole.target, how);
    require(parser.method() == whole.method, how);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const RequestHead whole = parse_request_head(input);

    RequestHeadParser bytewise;
    for (char c : input)
        bytewise.feed(QByteArrayView(&c, 1));
    _same(bytewise, whole, "byte at a time");

    const qsizetype n = input.size();
    const qsizetype cuts[] = {n / 2, n ? (data[0] * n) / 256 : 0, n ? (data[n - 1] * n) / 256 : 0};
    for (qsizetype cut : cuts) {
        RequestHeadParser split;
        split.feed(input.first(cut));
        split.feed(input.sliced(cut));
        _same(split, whole, "split in two");
    }

    if (whole.status != HeadStatus::INCOMPLETE) {
        RequestHeadParser more;
        more.feed(input);
        more.feed("GET /owlevel.txt HTTP/1.0\r\n\r\n");
        _same(more, whole, "verdict changed after it was final");
    }

    const int status = response_status(whole.status, whole.target);
    if (status == 200) {
        require(whole.method == "GET", "200 for a method other than GET");
        require(whole.target == LEVEL_PATH, "200 for another target");
        require(input.startsWith("GET /owlevel.txt HTTP/"), "200 for a request line that is not a GET of the level");
    }
    if (status != 0) {
        const QByteArray response = build_response(status, http_date(0), "level");
        require(response.startsWith("HTTP/1.0 " + QByteArray::number(status) + ' '), "status line");
        require(response.contains("\r\n\r\n"), "head not ended");
    }
    return 0;
}
