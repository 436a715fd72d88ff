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

// The registry the handler reads, for any file this process makes and must
// not leave behind (a temporary file, a lock file); any thread may use it.
// It costs nothing until it is used: a start-up pays for no table of names.
//
// Registers `path` (a name as the system takes it: absolute, or relative to
// a current folder that does not change) to be removed should one of the
// fatal signals end the process once the handler above is installed, until
// unregister_removal_on_signal(). Returns the registration, or -1 when
// 1,024 paths are registered at once or a signal is already ending the
// process. Register a file right after this process created it (with
// O_EXCL, so that it is its own): a signal that comes in between leaves it
// behind, and one registered before it exists would remove someone else's
// file that was there. TemporaryFile closes that gap for its own files.
int register_removal_on_signal(const QByteArray &path);
// Ends a registration (once the file is renamed, removed or is to be kept):
// a signal no longer removes anything under that name. -1 does nothing.
void unregister_removal_on_signal(int registration);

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

    // Syncs the file to the disk (unless not `sync`: for a file whose reader
    // throws it away and syncs nothing itself, as git with its merge
    // driver's result), closes it (a network file system may report a failed
    // write only there) and renames it over the target; false with the
    // reason in error(), the temporary file removed.
    bool commit(bool sync = true);

private:
    void _discard();

    QByteArray _target;
    QByteArray _name;
    // Its registration for removal on a signal, -1 once it has none.
    int _slot = -1;
    int _fd = -1;
    QString _error;
};

} // namespace ow::levels

#endif
