#pragma once
// What a reviewer wants to know of one changed level file, before and after:
// whether it can be finished and in how many moves, which of check's
// findings are new, fixed and kept, how many cells changed, and whether the
// change made it worse. Pure (Qt Core); `review` draws and writes it.

#include "level_checks.h"
#include "revision_changes.h"
#include "route_command.h"

#include <QString>

#include <optional>
#include <vector>

namespace ow::levels {

// One side of the level as check, route and render read it.
struct LevelVersion {
    bool present = false;
    // The text as read_level_file() gives it, or nothing with why in `unreadable`.
    std::optional<QString> text;
    QString unreadable;
    // Exactly a level as the editor writes it (see clean_level_grid()).
    bool plain = false;
    std::vector<LevelFinding> findings; // every finding of check, in report order
    RoutePlan plan;

    bool finishable() const { return plan.route.found(); }
    bool has_error() const;
};

LevelVersion read_level_version(const FileSide &side);

struct LevelReview {
    LevelVersion before;
    LevelVersion after;
    std::vector<LevelFinding> new_findings;   // after, not before
    std::vector<LevelFinding> fixed_findings; // before, not after
    std::vector<LevelFinding> kept_findings;  // both (as after has them)
    int cells_changed = -1;                   // -1 unless both sides are read
    // After has an error finding that before had not, or it was finishable
    // and is not; an added level with an error is worse, a deleted one never.
    bool worse = false;
    // The before side's run is worth its own picture: it was finishable and
    // its run differs from the after side's.
    bool before_run_differs = false;
};

LevelReview review_level(const ChangedFile &file);

// Whether `file` is a level at all: a plain level on at least one side.
bool is_level_change(const LevelReview &review);

// The same finding on both sides: the same rule at the same cell, or the
// same rule for a finding about no cell.
bool same_finding(const LevelFinding &a, const LevelFinding &b);

// "finishable in 98 moves", "not finishable: candy-trap at (15, 17)",
// "unreadable: ...", "none" for a side that is not there.
QString verdict(const LevelVersion &version);
// "candy-trap at (15, 17)", or the rule alone for a finding about no cell.
QString finding_place(const LevelFinding &finding);
// As check prints it, without the file: "3:16: error: ... [candy-trap]".
QString finding_line(const LevelFinding &finding);

} // namespace ow::levels
