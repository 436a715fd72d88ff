/*
 * Reads both sides of a changed level file, compares them and puts the outcome into words.
 * review_level() has read_level_version() make each side's findings and route plan, sorts the
 * findings into new, kept and fixed with same_finding(), then counts changed cells and decides
 * whether the level got worse. A missing or unreadable side still gives a version, one without
 * text. The wording functions at the end take one finding or one version and depend on
 * read_level_version() having filled it.
 */
#include "level_review.h"

#include "level_file.h"
#include "level_file_merge.h"
#include "level_text.h"

#include <algorithm>

namespace ow::levels {

namespace {

QString _moves(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" move") : QStringLiteral(" moves"));
}

// Matches are not counted: with one finding before and two like it after, both of the later ones
// pass as kept.
bool _has(const std::vector<LevelFinding> &findings, const LevelFinding &finding)
{
    return std::any_of(findings.begin(), findings.end(),
                       [&](const LevelFinding &other) { return same_finding(other, finding); });
}

} // namespace

bool LevelVersion::has_error() const
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const LevelFinding &finding) { return finding.severity() == Severity::ERROR; });
}

LevelVersion read_level_version(const FileSide &side)
{
    LevelVersion version;
    version.present = side.exists;
    // An absent side has no findings, so all those of an added file are new and all those of a
    // deleted one are fixed.
    if (!side.exists)
        return version;
    if (side.bytes)
        version.text = decode_level_bytes(*side.bytes, &version.unreadable);
    else
        version.unreadable = side.unread;
    if (!version.text) {
        // As check reports a file it cannot read: one error about the whole file.
        version.findings.push_back(unreadable_finding(version.unreadable));
        // plan_route() is not run without text, so the plan is given its error here.
        version.plan.errors = version.findings;
        return version;
    }
    QString why_not;
    // Only whether a grid comes back is kept, not the reason. Text that is not plain is still
    // checked and planned below.
    version.plain = clean_level_grid(*version.text, &why_not).has_value();
    version.findings = check_level_text(*version.text);
    version.plan = plan_route(*version.text);
    return version;
}

// Line, column and message are left out, so a finding that only moved in the text or is worded
// differently still matches.
bool same_finding(const LevelFinding &a, const LevelFinding &b)
{
    return a.rule == b.rule && a.x == b.x && a.y == b.y;
}

LevelReview review_level(const ChangedFile &file)
{
    LevelReview review;
    review.before = read_level_version(file.before);
    review.after = read_level_version(file.after);
    const std::vector<LevelFinding> &before = review.before.findings;
    const std::vector<LevelFinding> &after = review.after.findings;
    // Kept findings are copied from the after side, so their positions and messages fit the new
    // text.
    for (const LevelFinding &finding : after)
        (_has(before, finding) ? review.kept_findings : review.new_findings).push_back(finding);
    for (const LevelFinding &finding : before)
        if (!_has(after, finding))
            review.fixed_findings.push_back(finding);
    if (review.before.text && review.after.text) {
        const Grid old_grid = decode_grid(QStringView(*review.before.text));
        const Grid new_grid = decode_grid(QStringView(*review.after.text));
        // Starts from 0 because counting on from -1 would come out one too low.
        review.cells_changed = 0;
        for (int x = 0; x < GRID_WIDTH; ++x)
            for (int y = 0; y < GRID_HEIGHT; ++y)
                review.cells_changed += old_grid[x][y] != new_grid[x][y];
    }
    if (review.after.present) {
        const bool new_error = std::any_of(review.new_findings.begin(), review.new_findings.end(),
                                           [](const LevelFinding &f) { return f.severity() == Severity::ERROR; });
        // An error that was there before is in kept_findings and does not count against the
        // change. Losing the run does, even when no error is new.
        const bool lost_run = review.before.finishable() && !review.after.finishable();
        review.worse = new_error || lost_run;
    }
    // The cells are compared, not the number of moves: two runs of 98 moves along different cells
    // differ.
    review.before_run_differs =
        review.before.finishable() && review.before.plan.route.cells != review.after.plan.route.cells;
    return review;
}

// One plain side is enough, so an edit that spoils a level's layout still counts as a change to a
// level.
bool is_level_change(const LevelReview &review)
{
    return review.before.plain || review.after.plain;
}

QString finding_place(const LevelFinding &finding)
{
    const QString rule = QString::fromLatin1(rule_name(finding.rule));
    if (!finding.has_cell())
        return rule;
    return QStringLiteral("%1 at (%2, %3)").arg(rule).arg(finding.x).arg(finding.y);
}

QString finding_line(const LevelFinding &finding)
{
    QString line;
    if (finding.has_position())
        line = QStringLiteral("%1:%2: ").arg(finding.line).arg(finding.column);
    // One arg() call takes all three texts, so a "%1" inside the message stays as it is; chained
    // calls would replace it.
    return line
        + QStringLiteral("%1: %2 [%3]")
              .arg(QLatin1String(severity_name(finding.severity())), finding.message,
                   QLatin1String(rule_name(finding.rule)));
}

// The order of the tests matters: an absent side has no text either, and an unreadable one has an
// error in its plan, so both are answered before the plan is asked.
QString verdict(const LevelVersion &version)
{
    if (!version.present)
        return QStringLiteral("none");
    if (!version.text)
        return QStringLiteral("unreadable: ") + version.unreadable;
    if (version.finishable())
        return QStringLiteral("finishable in ") + _moves(version.plan.route.moves());
    const std::vector<LevelFinding> &errors = version.plan.errors;
    if (errors.empty())
        return QStringLiteral("not finishable: ") + QLatin1String(NO_RUN_MESSAGE);
    QString said = QStringLiteral("not finishable: ") + finding_place(errors.front());
    // The first error stands for the rest: three errors give the first one's place and "and 2
    // more".
    if (errors.size() > 1)
        said += QStringLiteral(" and %1 more").arg(errors.size() - 1);
    return said;
}

} // namespace ow::levels
