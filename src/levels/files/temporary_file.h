#pragma once
// A picture or a merged level is written under a temporary name beside its
// final one and renamed over it once complete, so a failed run never leaves
// half a file where a good one was; merge also hands git copies of versions
// that came through pipes. A temporary file must not outlive the process even
// when a signal ends it half-way (Ctrl+C, kill, a hang-up, a CPU or file-size
// limit): on any file system, whether or not it could create files without a
// name. So every temporary file is registered where a signal handler can
// find it, and the handler removes them before the signal takes its course.
// Unix only: Windows has no such signals.

#include <QByteArray>
#include <QString>

#ifdef Q_OS_UNIX

namespace ow::levels {

// Installs the handler for the signals that end a process by default
// (SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ), except those this
// process was started with ignored (as nohup does). Call it once, before
// any other thread starts; the process still ends by the same signal.
void remove_temporary_files_on_fatal_signals();

// A new empty file named TARGET.XXXXXX (six random letters and digits) in
// the folder of `target`, with the permissions of any new file there (0666
// less the umask), removed again unless it was renamed to `target`.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QByteArray &target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // The descriptor open for writing, or -1 with the reason in error().
    int handle() const { return _fd; }
    // The file's name while it exists under it.
    QByteArray name() const;
    QString error() const { return _error; }

    // Closes the file (a network file system may report a failed write only
    // there) and renames it over the target; false with the reason in
    // error(), the temporary file removed.
    bool commit();

private:
    void _discard();

    QByteArray _target;
    int _slot = -1;
    int _fd = -1;
    QString _error;
};

} // namespace ow::levels

#endif
