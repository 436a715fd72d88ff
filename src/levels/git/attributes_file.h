#pragma once
// A .gitattributes file as git reads it and as git writes its own files:
// text (not a level) within git's limits, only a regular file (never through
// a link, which a hostile clone can commit), and rewritten under a lock
// file created exclusively and renamed over it, so that two set-ups at once
// never lose a line and a reader never sees half a file.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ow::levels {

// Git ignores an attributes file this large or larger, and any line (without
// its line end) of ATTRIBUTES_MAX_LINE bytes or more.
constexpr qint64 ATTRIBUTES_MAX_SIZE = 100 * 1024 * 1024;
constexpr qsizetype ATTRIBUTES_MAX_LINE = 2048;

// The file's bytes, empty when there is none; nothing, with why in *error,
// when it is not a regular file, is too large for git or cannot be read.
std::optional<QByteArray> read_attributes_file(const QString &path, QString *error);

// PATH.lock, held from acquire() until commit() renames it over PATH or the
// object goes (which removes it). As git does with its own locks, a signal
// that ends the process while it holds the lock (Ctrl+C, kill, a closed
// terminal) removes it too, once remove_temporary_files_on_fatal_signals()
// is in place: a lock left behind would stop every later run until someone
// removed it by hand.
class AttributesLock
{
public:
    explicit AttributesLock(const QString &path);
    ~AttributesLock();
    AttributesLock(const AttributesLock &) = delete;
    AttributesLock &operator=(const AttributesLock &) = delete;

    // Takes the lock, waiting a few seconds for another holder to finish.
    bool acquire(QString *error);
    // Writes `bytes` to the lock file and renames it over the file, keeping
    // the file's permissions.
    bool commit(const QByteArray &bytes, QString *error);

private:
    void _release();

    QString _path;
    QString _lock_path;
    bool _held = false;
    // The lock's registration for removal on a signal, -1 for none.
    int _registration = -1;
};

} // namespace ow::levels
