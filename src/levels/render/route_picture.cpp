/*
 * Splits a route plan between picture and words. add_route puts into the scene what can be drawn,
 * the run and the cells of errors, while unframed_reasons returns as text the errors that have no
 * cell. Both test has_cell, so the two must stay in step for an error not to be lost.
 */
#include "route_picture.h"

#include "bear_moves.h"

#include <QPoint>

namespace ow::levels {

void add_route(BoardScene &scene, const RoutePlan &plan)
{
    const auto point = [](int cell) { return QPoint(cell_x(cell), cell_y(cell)); };
    for (const int cell : plan.route.cells)
        scene.route.push_back(point(cell));
    // A candy step is an index into route.cells, not a cell: step 4 puts the number on cells[4].
    for (const int step : plan.route.candy_steps)
        scene.route_candies.push_back(point(plan.route.cells[std::size_t(step)]));
    // Marks are added to those already in the scene, and a cell named by two errors is marked
    // twice.
    for (const LevelFinding &finding : plan.errors) {
        if (finding.has_cell())
            scene.marked_cells.emplace_back(finding.x, finding.y);
        if (finding.has_other_cell())
            scene.marked_cells.emplace_back(finding.other_x, finding.other_y);
    }
}

QStringList unframed_reasons(const RoutePlan &plan)
{
    if (plan.route.found())
        return {};
    // Asked only after a found run is ruled out; the general message then stands alone.
    if (plan.unfinished_without_finding())
        return {QLatin1String(NO_RUN_MESSAGE)};
    QStringList reasons;
    for (const LevelFinding &finding : plan.errors) {
        if (finding.has_cell())
            continue;
        QString reason =
            finding.message + QStringLiteral(" [") + QLatin1String(rule_name(finding.rule)) + QLatin1Char(']');
        if (finding.has_position())
            reason = QStringLiteral("line %1, column %2: ").arg(finding.line).arg(finding.column) + reason;
        reasons << reason;
    }
    return reasons;
}

} // namespace ow::levels
