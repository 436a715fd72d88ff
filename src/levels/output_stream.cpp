#include "output_stream.h"

#include "command_kit.h"

#include <QFileDevice>

namespace ow::levels {

namespace {

// Pieces of this size keep a pack of thousands of files to a handful of
// writes and a report of any size to little memory.
constexpr qsizetype CHUNK = 64 * 1024;

} // namespace

OutputStream::OutputStream(QIODevice &device)
    : _device(device)
{
}

OutputStream &OutputStream::operator<<(const QByteArray &bytes)
{
    if (_failed)
        return *this;
    _held += bytes;
    if (_held.size() >= CHUNK)
        _write_held();
    return *this;
}

OutputStream &OutputStream::operator<<(const char *text)
{
    return *this << QByteArray::fromRawData(text, qsizetype(qstrlen(text)));
}

OutputStream &OutputStream::operator<<(char ch)
{
    if (!_failed)
        _held += ch;
    return *this;
}

void OutputStream::_write_held()
{
    if (!_failed && !_held.isEmpty() && _device.write(_held) != _held.size()) {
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

void report_unwritten(QIODevice &err, const char *what, const QString &reason)
{
    err.write(QByteArray(PROGRAM_NAME) + ": " + what + " could not be written: " + reason.toUtf8() + '\n');
}

int write_output(QIODevice &out, QIODevice &err, const QByteArray &bytes, const char *what)
{
    OutputStream stream(out);
    stream << bytes;
    if (stream.finish())
        return 0;
    report_unwritten(err, what, stream.error());
    return 2;
}

} // namespace ow::levels
