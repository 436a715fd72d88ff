#pragma once
// Three versions of a level file merged cell by cell: what `merge` (of files
// named on its command line) and `check` and `resolve` (of the versions in
// git's index) share. A version takes part only when it is a level the merge
// can rewrite without losing anything; the caller falls back to git's line
// merge (or leaves git's) for any other.

#include "level_argument.h"
#include "level_merge.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>

namespace ow::levels {

// The grid a version of a level file holds (its text decoded as the editor's
// reader decodes it), when that text is exactly a level as the editor writes
// it, give or take line ends and a byte-order mark; or nothing, with why not
// in *why_not ("line 3, column 10: ... [shape]"). A misshapen text (as
// conflict markers make it) and any character the editor skips or ignores
// (a note, a stray tab) rule a version out: rewriting it as a level would
// drop those characters.
std::optional<Grid> clean_level_grid(QStringView text, QString *why_not);

// The first line end in `bytes` (LF, CR LF or a lone CR), LF when there is none.
QByteArray line_end_of(const QByteArray &bytes);

// One version as a merge's reader hands it to version_grids(): its text
// (as decode_level_bytes() gives it), or why it has none; or, `unread`, that
// the version could not be had at all (git failed to give it), which ends
// the reading with that reason.
struct VersionText {
    std::optional<QString> text;
    QString why_not;
    bool unread = false;
};

// The three versions of a level file, base, ours and theirs, as grids; or
// the version that keeps them from being merged cell by cell, and why.
struct VersionGrids {
    enum class Outcome {
        // Every version read is a plain level: all three grids are there, or
        // ours and theirs when both sides added the file.
        PLAIN,
        // Version `side` is the first that is no plain level.
        NOT_PLAIN,
        // Ours and theirs are plain levels; only the base (`side` 0) is not,
        // and it holds git's conflict markers: the merge bases of a
        // criss-cross merge disagreed, and git merged them line by line
        // into the base it gives.
        CONFLICTED_BASE,
        // The reader could not give version `side`; no later one was read.
        UNREAD,
    };
    Outcome outcome = Outcome::PLAIN;
    int side = -1; // 0 base, 1 ours, 2 theirs
    // Why version `side` is no plain level ("line 3, column 10: ... [shape]"),
    // or why the reader could not give it.
    QString why_not;
    // Both sides added the file: there is no base, and none was read.
    bool added_on_both = false;
    std::array<std::optional<Grid>, 3> grids;
};

// Reads the versions of a level file in the order base, ours, theirs, each
// from `read` (given its side: 0, 1 or 2), and makes each a grid as
// clean_level_grid() does; the base is not asked for when both sides added
// the file. Reading stops at the first version that is no plain level, save
// a base with conflict markers, past which ours and theirs are still read to
// tell whether the base alone stands in the way (CONFLICTED_BASE); when one
// of them is no plain level either, the base is still the one named. So a
// reader that reads as it is asked (git's index) reads nothing it need not.
VersionGrids version_grids(bool added_on_both, const std::function<VersionText(int side)> &read);

struct LevelFileMerge {
    LevelMerge merge;
    // The merged level as the editor writes it, with the line ends asked for.
    QByteArray text;
    // Both sides added the level: there was no base (see merge_level_file()).
    bool added_on_both = false;

    int conflicts() const { return int(merge.cell_conflicts.size() + merge.rule_conflicts.size()); }
};

// The merge of versions that are all plain levels (Outcome::PLAIN), with the
// line ends asked for. When both sides added the level, nothing tells which
// side changed a cell, so every cell where the two differ is a conflict; the
// merge keeps ours, which is then the result.
LevelFileMerge merge_level_file(const VersionGrids &versions, const QByteArray &line_end);

// "2 cells differ between the two versions", for both sides' added levels.
QString cells_differ(int n);

// The name of the merged file for reports, which need not be read.
LevelArgument merged_file_name(const QString &argument);

// Writes one line per conflict about `file` to `device`: first the cells,
// in reading order,
//   FILE:LINE:COLUMN: error: (X, Y) was changed on both sides: ... [merge-conflict]
//   FILE:LINE:COLUMN: error: (X, Y) differs between the two added versions: ... [merge-conflict]
// then each rule the merge broke, as check reports it. Whether every byte
// was written; if not, *error says why.
bool report_conflicts(const LevelFileMerge &merge, const LevelArgument &file, QIODevice &device, QString *error);

} // namespace ow::levels
