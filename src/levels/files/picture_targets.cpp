/*
 * Settles where pictures are written, then looks for those that would land on a level file.
 * picture_targets() compares picture names as text, folded to one case; targets_onto_levels()
 * takes the resulting list and compares the files behind the names and streams instead.
 * is_folder() and make_folder() answer for the output folder and share no state with the other
 * two.
 */
#include "picture_targets.h"

#include "command_line.h"
#include "output_file.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace ow::levels {

namespace {

const QString PICTURE_EXTENSION = QStringLiteral(".png");

PictureTarget::Kind _kind_of_named(const QString &path)
{
    switch (standard_stream_named(path)) {
    case StandardStream::STANDARD_OUTPUT:
        return PictureTarget::Kind::STANDARD_OUTPUT;
    case StandardStream::STANDARD_ERROR:
        return PictureTarget::Kind::STANDARD_ERROR;
    case StandardStream::NEITHER:
        break;
    }
    return PictureTarget::Kind::NAMED;
}

// What tells one file from another whatever name leads to it: its device and
// number on Unix; on Windows its full name without links, in one case.
// Nothing when the name leads to no regular file: only a file can be a level.
std::optional<QString> _file_identity(const QString &argument)
{
#ifdef Q_OS_UNIX
    struct stat info = {};
    if (::stat(native_file_name(argument).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Both numbers are needed, since an inode number is unique only within one device. stat
    // follows links, so a symbolic or hard link gives the same pair as the file itself.
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
#else
    const QFileInfo file(argument);
    if (!file.isFile())
        return std::nullopt;
    return file.canonicalFilePath().toCaseFolded();
#endif
}

std::optional<QString> _stream_identity(QIODevice &stream)
{
#ifdef Q_OS_UNIX
    const auto *file = qobject_cast<QFileDevice *>(&stream);
    struct stat info = {};
    // A pipe or a terminal has no identity and so can match no level. The text built below must
    // keep the form _file_identity() uses, because the two are compared as strings.
    if (!file || file->handle() < 0 || ::fstat(file->handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
#else
    Q_UNUSED(stream);
    return std::nullopt;
#endif
}

} // namespace

QByteArray printable_target_name(const PictureTarget &target)
{
    return target.path.isEmpty() ? QByteArray("standard output") : printable_file_name(target.path);
}

QList<PictureTarget> picture_targets(const QStringList &files, const QString &output, bool to_stdout, bool to_folder,
                                     QString *problem)
{
    // This wins over `to_folder` and `output`. The empty path is what printable_target_name()
    // turns into "standard output".
    if (to_stdout)
        return {{PictureTarget::Kind::STANDARD_OUTPUT, QString()}};
    if (!to_folder)
        return {{_kind_of_named(output), output}};
    // Each picture's name in the folder: the file's name without its last
    // extension.
    QList<PictureTarget> targets;
    // Maps a case-folded picture name to its index in `files`. The same index fits `targets`, as
    // every pass either appends one target or returns.
    QHash<QString, qsizetype> taken;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Only the last extension goes and the folder is dropped: a/one.two.json gives
        // one.two.png, and so does b/one.two.txt, which then clashes with it.
        const QString name = QFileInfo(files[i]).completeBaseName() + PICTURE_EXTENSION;
        const QString key = name.toCaseFolded();
        if (const auto other = taken.constFind(key); other != taken.constEnd()) {
            const QString &first = targets[*other].path;
            const QString first_name = QFileInfo(first).fileName();
            *problem = QStringLiteral("%1 and %2 would both be written to %3").arg(files[*other], files[i], first_name);
            // For a/Level.json and b/level.json the shared key is level.png, but the names are
            // Level.png and level.png, so the message explains why they clash.
            if (first_name != name)
                *problem += QStringLiteral(" (names that differ only in case are one name on Windows and macOS)");
            return {};
        }
        taken.insert(key, i);
        targets.append({PictureTarget::Kind::IN_FOLDER, QDir(output).filePath(name)});
    }
    return targets;
}

QList<QByteArray> targets_onto_levels(const QStringList &files, const QList<PictureTarget> &targets, QIODevice &out,
                                      QIODevice &err)
{
    // Keyed by identity: when two arguments lead to one file, the later name is the one reported.
    QHash<QString, QString> levels;
    for (const QString &file : files)
        if (const std::optional<QString> identity = _file_identity(file))
            levels.insert(*identity, file);
    QList<QByteArray> clashes;
    for (const PictureTarget &target : targets) {
        std::optional<QString> identity;
        switch (target.kind) {
        case PictureTarget::Kind::STANDARD_OUTPUT:
            identity = _stream_identity(out);
            break;
        case PictureTarget::Kind::STANDARD_ERROR:
            identity = _stream_identity(err);
            break;
        case PictureTarget::Kind::NAMED:
        case PictureTarget::Kind::IN_FOLDER:
            identity = _file_identity(target.path);
            break;
        }
        // A picture that does not exist yet has no identity, so it passes.
        if (identity && levels.contains(*identity))
            clashes << "cannot write " + printable_target_name(target) + ": it is the level file "
                    + printable_file_name(levels.value(*identity));
    }
    return clashes;
}

bool is_folder(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info = {};
    return ::stat(native_file_name(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
#else
    return QFileInfo(path).isDir();
#endif
}

bool make_folder(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    // Folder by folder, as mkdir -p does, so that a failure names its reason.
    const QByteArray name = native_file_name(path);
    // Each prefix that ends before a slash or at the end of the name is made in turn: /a/b gives
    // /a, then /a/b. Prefixes ending in a slash are skipped, which covers the root, doubled
    // slashes and a trailing one.
    for (qsizetype end = 1; end <= name.size(); ++end) {
        if (end < name.size() && name[end] != '/')
            continue;
        const QByteArray folder = name.left(end);
        if (folder.endsWith('/'))
            continue;
        if (::mkdir(folder.constData(), 0777) == 0)
            continue;
        // Kept before stat can overwrite errno. Any mkdir failure is forgiven if a folder stands
        // there, whoever made it; EEXIST for something else is reported as ENOTDIR.
        const int code = errno;
        struct stat info = {};
        if (::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        *error = qt_error_string(code == EEXIST ? ENOTDIR : code);
        return false;
    }
    return true;
#else
    if (QDir().mkpath(path))
        return true;
    *error = QStringLiteral("the folder cannot be made");
    return false;
#endif
}

} // namespace ow::levels
