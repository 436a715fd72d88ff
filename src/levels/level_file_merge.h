#pragma once
// Three versions of a level file merged cell by cell: what `merge` and
// `resolve` share. A version takes part only when it is a level the merge
// can rewrite without losing anything; the caller falls back to git's line
// merge (or leaves git's) for any other.

#include "level_state.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ow::levels {

// The grid a version of a level file holds, when its text is exactly a level
// as the editor writes it, give or take line ends and a byte-order mark; or
// nothing, with why not in *why_not ("line 3, column 10: ... [shape]").
// Unreadable text, a misshapen one (as conflict markers make it) and any
// character the editor skips or ignores (a note, a stray tab) all rule a
// version out: rewriting it as a level would drop those characters.
std::optional<Grid> read_clean_level(const QByteArray &bytes, QString *why_not);

// The first line end in `bytes` (LF, CR LF or a lone CR), LF when there is none.
QByteArray line_end_of(const QByteArray &bytes);

struct LevelFileMerge {
    // The merged level as the editor writes it, with the line ends asked for.
    QByteArray text;
    bool clean = true;
    // One line per conflict, in the form of check's findings, about `name`:
    //   NAME:LINE:COLUMN: error: both sides changed (x, y): ... [merge-conflict]
    // and the findings of a rule the merge broke, as check reports them.
    QByteArray report;
    int conflicts = 0;
};

// `name` is the merged file's name as reports print it.
LevelFileMerge merge_level_file(const Grid &base, const Grid &ours, const Grid &theirs, const QByteArray &line_end,
                                const QByteArray &name);

} // namespace ow::levels
