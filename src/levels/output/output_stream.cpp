/*
 * Gathers output in one buffer and hands it to the device once 64 KiB or more are held, and again
 * in finish(). The first failure is remembered with its reason, and what is written after it is
 * dropped. Callers therefore need not test each write, but must call finish() to learn whether the
 * output arrived. write_output() does all this for output that is ready in one piece and turns a
 * failure into an error report.
 */
#include "output_stream.h"

#include "command_kit.h"

#include <QFileDevice>

#include <charconv>
#include <iterator>

namespace ow::levels {

namespace {

// Pieces of this size keep a pack of thousands of files to a handful of
// writes and a report of any size to little memory.
constexpr qsizetype CHUNK = 64 * 1024;

QByteArray _unwritten(const char *what, const QString &reason)
{
    return what + QByteArray(" could not be written: ") + reason.toUtf8();
}

} // namespace

OutputStream::OutputStream(QIODevice &device) : _device(device)
{
    _held.reserve(std::size_t(CHUNK));
}

OutputStream &OutputStream::write(const char *data, qsizetype size)
{
    if (_failed)
        return *this;
    _held.append(data, std::size_t(size));
    if (qsizetype(_held.size()) >= CHUNK)
        _write_held();
    return *this;
}

OutputStream &OutputStream::operator<<(qint64 number)
{
    // The longest number, -9223372036854775808, has 20 characters, so it fits. to_chars() adds no
    // closing zero, which is why the length comes from end.ptr.
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
    return write(digits, end.ptr - digits);
}

void OutputStream::_write_held()
{
    // A write that takes only part of the bytes counts as failed too; the rest is not tried again.
    if (!_failed && !_held.empty() && _device.write(_held.data(), qint64(_held.size())) != qint64(_held.size())) {
        _failed = true;
        _error = _device.errorString();
    }
    _held.clear();
}

bool OutputStream::finish()
{
    _write_held();
    // A buffered device only reports a failure when its bytes leave.
    if (auto *file = qobject_cast<QFileDevice *>(&_device); !_failed && file && !file->flush()) {
        _failed = true;
        _error = file->errorString();
    }
    return !_failed;
}

int report_unwritten(const CommandCall &call, const char *what, const QString &reason)
{
    return report_error(call, _unwritten(what, reason));
}

int write_output(QIODevice &out, QIODevice &err, const char *command, const QByteArray &bytes, const char *what)
{
    OutputStream stream(out);
    stream << bytes;
    if (stream.finish())
        return 0;
    return report_error(err, command, _unwritten(what, stream.error()));
}

int write_output(const CommandCall &call, const QByteArray &bytes, const char *what)
{
    return write_output(call.out, call.err, call.command.name, bytes, what);
}

} // namespace ow::levels
