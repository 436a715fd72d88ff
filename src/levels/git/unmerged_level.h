#pragma once
// Level files git holds as unmerged: the versions of each in git's index
// (stage 1 the base, 2 ours, 3 theirs) until `git add` settles it. That index
// is what tells, after the fact, which cells are still in conflict, whatever
// the file in the work tree holds by then: the driver's result with ours
// kept, a designer's fix, or git's markers. `check` and `resolve` both read
// the stages through this, with git called as a program.

#include "level_file_merge.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ow::levels {

// One path of `git ls-files -u -z`: its bytes as git gave them and the blob
// of each stage, empty where a side has none.
struct UnmergedFile {
    QByteArray path;
    std::array<QByteArray, 3> blobs; // stages 1, 2, 3: base, ours, theirs
    bool regular = true;             // no symbolic link or submodule on any side
    // The folder git was asked in (the current one when empty): its
    // repository holds the blobs.
    QString folder = {};
};

// Parses `git ls-files -u -z` ("MODE SHA STAGE\tPATH" per entry, the stages
// of one path next to each other).
std::vector<UnmergedFile> parse_unmerged(const QByteArray &output);

// The blobs of the index read one at a time from one `git cat-file --batch`,
// so that memory holds one file's versions, never all of them, and a
// thousand files cost one process. Sizes come first from one
// `git cat-file --batch-check` over every blob, so that a blob too large to
// be a level is never read.
class BlobReader
{
public:
    // Reads the index of the repository git finds from `folder` (the
    // current one when empty).
    explicit BlobReader(const QString &folder = {}) : _folder(folder) {}
    ~BlobReader();
    BlobReader(const BlobReader &) = delete;
    BlobReader &operator=(const BlobReader &) = delete;

    // Asks git the size of every blob of `files`; false with the reason in *error.
    bool size_up(const std::vector<UnmergedFile> &files, QString *error);
    // The same for any blobs.
    bool size_up(const QList<QByteArray> &blobs, QString *error);
    // The size git gave for `blob`, or -1.
    qint64 size(const QByteArray &blob) const { return _sizes.value(blob, -1); }
    // The content of `blob`, or nothing with the reason in *error.
    std::optional<QByteArray> read(const QByteArray &blob, QString *error);

private:
    QString _folder;
    QHash<QByteArray, qint64> _sizes;
    QString _failure; // once git has failed to give a version
    std::unique_ptr<QProcess> _git;
    QByteArray _held;
};

// The cell-by-cell merge of the versions in the index, or why there is none.
struct StagedMerge {
    std::optional<LevelFileMerge> merge;
    // Both sides added the file: there is no base, so the merge was made
    // against an empty level, and a clean result is no reason to stage it.
    bool added_on_both = false;
    // Why there is no merge: a side that is no plain level or is missing.
    QString why_not;
    // ... and that is because a side is no plain level (or no file at all),
    // not because a side deleted it.
    bool no_level = false;
    // Git could not give a version (`why_not` says what it said).
    bool git_failed = false;
    // Git's base holds conflict markers of its own: the merge bases of a
    // criss-cross merge disagreed, and git merged them line by line into
    // the base it gives. Ours and theirs are levels; only the base is not.
    bool base_conflicted = false;
    // Ours and theirs, when there is a merge.
    Grid ours{};
    Grid theirs{};
};

// Merges the versions of `file` in the index as `merge` does, with the line
// ends of `work_tree_bytes` (those of ours when that is empty).
StagedMerge merge_stages(const UnmergedFile &file, BlobReader &blobs, const QByteArray &work_tree_bytes);

// What git's index says of the files named on the command line.
struct UnmergedArguments {
    // Each file git holds as unmerged, by its place among the arguments.
    std::vector<std::pair<int, UnmergedFile>> files;
    // Why git could not tell for some of the files, one line for each
    // repository it could not read ("FILE: the conflict lookup in git was
    // skipped: ..."), for the user to know that a conflict may be missed.
    QList<QByteArray> skipped;
};

// Which of the files named on the command line git holds as unmerged. Each
// file is looked up in the repository that holds it, found from its own
// folder with the links on its way resolved (a level of a submodule, of a
// second worktree, named through a link or with "../"): one git call for
// each repository, and none where no work tree can be there (no .git in the
// file's folder or above it and no GIT_DIR), so that checking files outside
// git costs nothing. A git that cannot run, fails or hangs leaves the files
// of its repository out and says so in `skipped`; once one has hung, no
// other is asked.
UnmergedArguments unmerged_arguments(const QStringList &arguments);

// A line of UnmergedArguments::skipped: why git could not tell of the file
// `argument` (and of `others` more in its repository).
QByteArray skipped_lookup(const QString &argument, const QString &why, int others = 0);

} // namespace ow::levels
