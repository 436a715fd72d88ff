#pragma once
// The files a change between two versions of a repository touches, as
// `git diff` sees them (renames found as -M finds them), with the bytes of
// each side: what `review` shows. The list comes from git's -z output,
// never from text meant for people; the versions from one
// `git cat-file --batch`, the work tree's from the files themselves; and
// whether a file is a level from its `diff` attribute, as git diff reads it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ow::levels {

// The two sides REVISIONS name, as `git diff` takes them: none, the work
// tree against HEAD; "A", the work tree against A; "A..B" or "A B", from A
// to B; "A...B", from the merge base of A and B to B. An empty side of
// ".." or "..." is HEAD.
struct RevisionRange {
    QString old_revision;    // as given (or HEAD)
    QString new_revision;    // as given; empty for the work tree
    bool merge_base = false; // "A...B": the old side is the merge base of both
    QString text;            // how the page names the change: "main...topic"
};

// The range REVISIONS name, or nothing with why in *problem (a usage error).
std::optional<RevisionRange> parse_revisions(const QStringList &revisions, QString *problem);

// One side of a changed file.
struct FileSide {
    bool exists = false;
    QByteArray path;     // from the top of the work tree, as git gives it
    bool regular = true; // a file, not a symbolic link or a submodule
    // The bytes, or nothing with why in `unread` (larger than a level can
    // be, not a file, or git could not give them).
    std::optional<QByteArray> bytes;
    QString unread;
};

struct ChangedFile {
    char status = 'M';   // git's letter: A, D, M, R, T (a change of kind) or U
    int similarity = -1; // a rename's, in percent
    FileSide before;
    FileSide after;
    // git's `diff` attribute of its path (either side's, for a rename) is
    // `razirava`: git-setup's patterns cover it.
    bool under_level_patterns = false;

    const QByteArray &path() const { return after.exists ? after.path : before.path; }
};

struct RevisionChanges {
    std::vector<ChangedFile> files; // in git's order, which is by path
    QString old_name;               // the revision or merge base the change starts from
    QString new_name;               // "the work tree" or the revision
};

// Lists the changes of `range` under `paths` (pathspecs as git takes them,
// relative to the current folder; all when empty) and reads both sides of
// each file under the level patterns; nothing with the one line to report
// in *error (no repository, an unknown revision, git failing).
std::optional<RevisionChanges> read_revision_changes(const RevisionRange &range, const QStringList &paths,
                                                     QString *error);

// Parses `git diff --raw -z` output into files with their blobs (sides not
// yet read): a blob of zeros on the new side is the work tree's file.
struct RawChange {
    ChangedFile file;
    QByteArray old_blob;
    QByteArray new_blob;
};
std::vector<RawChange> parse_raw_diff(const QByteArray &output);

} // namespace ow::levels
