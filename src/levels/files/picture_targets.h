#pragma once
// Where razirava-levels render writes each picture, decided before anything
// is drawn: one name per level file, none of them the same as another's on
// any system the pack may be copied to, and none of them a level itself.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace ow::levels {

struct PictureTarget {
    enum class Kind {
        STANDARD_OUTPUT, // "-", /dev/stdout, /dev/fd/1, /proc/self/fd/1
        STANDARD_ERROR,  // /dev/stderr, /dev/fd/2, /proc/self/fd/2
        NAMED,           // the one -o OUT: a pipe, a device or a terminal there is written into
        IN_FOLDER,       // DIR/NAME.png: only a regular file there is replaced
    };
    Kind kind = Kind::NAMED;
    QString path; // as given (surrogate-escaped bytes on Unix); empty for "-"
};

// The target's name for a line of the report.
QByteArray printable_target_name(const PictureTarget &target);

// The target of each of `files`, in order: one for all when the output is a
// single picture. Picture names in a folder are compared without regard to
// case, since a pack is often copied to Windows or macOS, where Level.png
// and level.png are one file; two files that would share a name are a usage
// error, described in *problem (and no targets come back).
QList<PictureTarget> picture_targets(const QStringList &files, const QString &output, bool to_stdout, bool to_folder,
                                     QString *problem);

// One line for each target that is one of the level files itself (the same
// file, through a symbolic or a hard link, or standard output redirected
// onto it), for the report; empty when none is.
QList<QByteArray> targets_onto_levels(const QStringList &files, const QList<PictureTarget> &targets, QIODevice &out,
                                      QIODevice &err);

// Whether `path` leads to a folder; the name reaches the system byte for
// byte, as every other name does.
bool is_folder(const QString &path);

// Makes the folder `path` and every missing folder above it, as mkdir -p
// does; false with the reason in *error.
bool make_folder(const QString &path, QString *error);

} // namespace ow::levels
