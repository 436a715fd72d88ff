#pragma once
// Output that checks every byte it writes. A command's output is what a shell
// or CI goes on with, so a full disk, a closed pipe or a closed standard
// output is an error the command must report, never a silent success.
// Small pieces are gathered and written in large ones, so that a report of
// thousands of findings costs a handful of system calls and little memory.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <string>

namespace ow::levels {

struct CommandCall;

class OutputStream
{
public:
    explicit OutputStream(QIODevice &device);
    OutputStream(const OutputStream &) = delete;
    OutputStream &operator=(const OutputStream &) = delete;

    OutputStream &operator<<(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    OutputStream &operator<<(const char *text) { return write(text, qsizetype(std::strlen(text))); }
    OutputStream &operator<<(char ch) { return write(&ch, 1); }
    OutputStream &operator<<(qint64 number);
    OutputStream &write(const char *data, qsizetype size);

    // Writes what is still held. Whether every byte so far reached the
    // device; after the first failure nothing more is written.
    bool finish();
    bool failed() const { return _failed; }
    // The system's reason for the first failure.
    QString error() const { return _error; }

private:
    void _write_held();

    QIODevice &_device;
    // A reports' pieces are many and small (a finding makes a dozen), so
    // they go into one buffer that keeps its room between writes.
    std::string _held;
    QString _error;
    bool _failed = false;
};

// Tells as the call's error (report_error()) that `what` ("the report")
// could not be written, and why; returns the exit status for it, 2.
int report_unwritten(const CommandCall &call, const char *what, const QString &reason);

// Writes `bytes` to `out` and checks it; on failure reports it on `err` as
// above, as an error of `command` (nullptr for the program itself). Returns
// the exit status for it: 0, or 2 when it failed.
int write_output(QIODevice &out, QIODevice &err, const char *command, const QByteArray &bytes, const char *what);
// The same onto the call's standard output.
int write_output(const CommandCall &call, const QByteArray &bytes, const char *what);

} // namespace ow::levels
