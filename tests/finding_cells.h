#pragma once
// Whether a finding carries the cells its message names: the first "(x, y)"
// of the message is its cell, a second one its other cell, and there is no
// third; so a picture that frames a finding's cells frames all it names.

#include "level_checks.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Empty when it does, else what is wrong.
inline QString named_cells_problem(const ow::LevelFinding &finding)
{
    static const QRegularExpression cell(QStringLiteral("\\((\\d+), (\\d+)\\)"));
    QStringList named;
    for (const QRegularExpressionMatch &match : cell.globalMatch(finding.message))
        named << match.captured();
    QStringList carried;
    if (finding.has_cell())
        carried << QStringLiteral("(%1, %2)").arg(finding.x).arg(finding.y);
    if (finding.has_other_cell())
        carried << QStringLiteral("(%1, %2)").arg(finding.other_x).arg(finding.other_y);
    // A finding about the whole file carries no cell; the message may
    // still name where the text ends ("the last cell (27, 18)").
    if (!finding.has_cell())
        return QString();
    if (named != carried)
        return QStringLiteral("'%1' names %2 but carries %3")
            .arg(finding.message, named.join(QLatin1Char(' ')), carried.join(QLatin1Char(' ')));
    return QString();
}
