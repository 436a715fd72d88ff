/*
 * Turns two versions of a text into a short line diff. Both sides are cut into lines, a table of
 * common-subsequence lengths is filled from the ends backwards, and a walk from the start reads it
 * to list kept, removed and added lines. A last pass thins out the unchanged ones.
 */
#include "text_change.h"

#include <algorithm>
#include <vector>

namespace ow::levels {

namespace {

QList<QByteArray> _lines(const std::optional<QByteArray> &bytes)
{
    QList<QByteArray> lines;
    if (!bytes || bytes->isEmpty())
        return lines;
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped; so a missing final
    // newline alone shows no change.
    lines = bytes->split('\n');
    if (bytes->endsWith('\n'))
        lines.removeLast();
    // Files that differ only in CRLF against LF compare equal.
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines.mid(0, MAX_COMPARED_LINES);
}

} // namespace

bool looks_like_text(const QByteArray &bytes)
{
    return !bytes.contains('\0');
}

QList<ChangeLine> text_change(const std::optional<QByteArray> &before, const std::optional<QByteArray> &after)
{
    const QList<QByteArray> a = _lines(before);
    const QList<QByteArray> b = _lines(after);
    // The longest common subsequence, by a table of the suffixes' lengths:
    // at most MAX_COMPARED_LINES squared cells, a few megabytes.
    const std::size_t n = std::size_t(a.size());
    const std::size_t m = std::size_t(b.size());
    // The extra row and column stay zero, so i + 1 and j + 1 are valid indexes at the last lines.
    std::vector<int> common((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> int & { return common[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[qsizetype(i)] == b[qsizetype(j)] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    QList<ChangeLine> all;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[qsizetype(i)] == b[qsizetype(j)]) {
            all.append(ChangeLine{' ', a[qsizetype(i++)]});
            // j == m is tested first because at(i, j + 1) would then lie outside the row. On a tie
            // the removal wins: x, y against x, z gives ' x', '-y', '+z'.
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            // What goes before what comes, as diffs show a changed line.
            all.append(ChangeLine{'-', a[qsizetype(i++)]});
        } else {
            all.append(ChangeLine{'+', b[qsizetype(j++)]});
        }
    }
    // Context: one unchanged line each side of a change; the rest left out.
    QList<ChangeLine> shown;
    const auto near_change = [&](qsizetype k) {
        for (qsizetype d = -1; d <= 1; ++d)
            if (k + d >= 0 && k + d < all.size() && all[k + d].kind != ' ')
                return true;
        return false;
    };
    for (qsizetype k = 0; k < all.size(); ++k) {
        if (near_change(k))
            shown.append(all[k]);
        else if (shown.isEmpty() || shown.last().kind != '~')
            shown.append(ChangeLine{'~', {}});
    }
    // Equal inputs leave a lone '~', removed here, so the result is empty.
    if (!shown.isEmpty() && shown.first().kind == '~')
        shown.removeFirst();
    if (!shown.isEmpty() && shown.last().kind == '~')
        shown.removeLast();
    return shown;
}

} // namespace ow::levels
