#pragma once
// Three versions of a level file merged cell by cell: what `merge` and
// `resolve` share. A version takes part only when it is a level the merge
// can rewrite without losing anything; the caller falls back to git's line
// merge (or leaves git's) for any other.

#include "level_argument.h"
#include "level_merge.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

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

struct LevelFileMerge {
    LevelMerge merge;
    // The merged level as the editor writes it, with the line ends asked for.
    QByteArray text;
    // Both sides added the level: there was no base (see merge_added_level_file()).
    bool added_on_both = false;

    int conflicts() const { return int(merge.cell_conflicts.size() + merge.rule_conflicts.size()); }
};

LevelFileMerge merge_level_file(const Grid &base, const Grid &ours, const Grid &theirs, const QByteArray &line_end);

// Two versions of a level both sides added under one name. With no base,
// nothing tells which side changed a cell, so every cell where the two
// differ is a conflict; the merge keeps ours, which is then the result.
LevelFileMerge merge_added_level_file(const Grid &ours, const Grid &theirs, const QByteArray &line_end);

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
