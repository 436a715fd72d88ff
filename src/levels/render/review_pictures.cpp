/*
 * Turns one reviewed level into at most four PNG pictures, appended to level.pictures in page
 * order: before, after, run before, run after. Each picture starts from a fresh scene decoded from
 * that version's text, gets its frames or its route, and goes through one lambda that paints,
 * encodes and stores it. The review must be filled in first, since its texts, plans and flags
 * decide which pictures exist and what they say. The first failed encoding ends the work, with the
 * pictures stored before it left in the level.
 */
#include "review_pictures.h"

#include "board_painter.h"
#include "level_text.h"
#include "picture_writing.h"
#include "route_picture.h"

#include <QPoint>
#include <QStringView>

#include <optional>

namespace ow::levels {

namespace {

// The scene render draws for a level file's text: the grid alone, the
// palette's selection as the editor starts with it.
BoardScene _scene(const QString &text, int cell_size)
{
    // The false leaves the palette out, so the picture covers the rows of the grid only.
    return BoardScene{decode_grid(QStringView(text)), cell_size, false, PLACEABLE_TYPES.front()};
}

// As render --diff OLD frames the cells that differ.
void _add_changes(BoardScene &scene, const QString &old_text)
{
    // Grids are compared, not texts, so an edit that decodes to the same cells frames nothing.
    const Grid old_grid = decode_grid(QStringView(old_text));
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x)
            if (old_grid[x][y] != scene.grid[x][y])
                scene.marked_cells.emplace_back(x, y);
}

QString _cells(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" cell") : QStringLiteral(" cells"));
}

// What a route picture shows, in words.
QString _route_words(const LevelVersion &version)
{
    // A version with a run is told by its moves and candies alone; the errors of its plan are read
    // only when there is no run.
    if (version.finishable()) {
        const std::size_t candies = version.plan.route.candy_steps.size();
        return QStringLiteral("its run of %1 moves drawn as a green line from the bear to the door, %2")
            .arg(QString::number(version.plan.route.moves()),
                 candies == 0 ? QStringLiteral("with no candy to collect")
                              : QStringLiteral("each candy numbered in the order collected"));
    }
    QStringList framed;
    for (const LevelFinding &finding : version.plan.errors) {
        if (!finding.has_cell())
            continue;
        QString place = finding_place(finding);
        // An error about two cells gives one entry, its place followed by, say, " and (4, 7)", so
        // the words pair the cells that the picture frames separately.
        if (finding.has_other_cell())
            place += QStringLiteral(" and (%1, %2)").arg(finding.other_x).arg(finding.other_y);
        framed << place;
    }
    // What the frames cannot show, in the words render --route says it.
    const QStringList unframed = unframed_reasons(version.plan);
    QString words = framed.isEmpty()
        ? QStringLiteral("no run, and no cell to frame")
        : QStringLiteral("no run; the cells its errors name framed in magenta: ") + framed.join(QStringLiteral(", "));
    if (!unframed.isEmpty())
        words += QStringLiteral("; ") + unframed.join(QStringLiteral("; "));
    return words;
}

} // namespace

bool draw_review_pictures(ReviewedLevel &level, int picture_cell_size, const TileSet &tiles, QString *error)
{
    const LevelReview &review = level.review;
    const QString name = readable(level.file.path());
    // The painted image is a temporary that is gone once its PNG is made, so a level holds one
    // canvas at a time, which the thread count in _review_all relies on. A failed encoding stores
    // nothing and leaves its reason in *error.
    const auto add = [&](BoardScene scene, const QString &caption, const QString &alt) {
        std::optional<QByteArray> png = encode_png(board_image(scene, tiles), error);
        if (!png)
            return false;
        level.pictures.push_back({caption, alt, std::move(*png)});
        return true;
    };
    const std::optional<QString> &before = review.before.text;
    const std::optional<QString> &after = review.after.text;
    if (before
        && !add(_scene(*before, picture_cell_size), QStringLiteral("Before"),
                name + QStringLiteral(" before the change, as the editor shows it")))
        return false;
    if (after) {
        BoardScene scene = _scene(*after, picture_cell_size);
        QString caption = QStringLiteral("After");
        QString alt = name + QStringLiteral(" after the change, as the editor shows it");
        // A level with no text before has nothing to compare with and keeps the plain words.
        if (before) {
            _add_changes(scene, *before);
            // The scene is fresh, so its marks are the changed cells and nothing else: three
            // differing cells give "After, 3 cells changed framed".
            const int changed = int(scene.marked_cells.size());
            caption = changed == 0 ? QStringLiteral("After, no cell changed")
                                   : QStringLiteral("After, %1 changed framed").arg(_cells(changed));
            if (changed > 0)
                alt = name
                    + QStringLiteral(" after the change, the %1 that changed framed in magenta").arg(_cells(changed));
        }
        if (!add(std::move(scene), caption, alt))
            return false;
    }
    // The earlier run gets a picture only when the review says it differs; the later one is drawn
    // whenever there is a text after the change.
    if (before && review.before_run_differs) {
        BoardScene scene = _scene(*before, picture_cell_size);
        add_route(scene, review.before.plan);
        if (!add(std::move(scene), QStringLiteral("Run before"),
                 name + QStringLiteral(" before the change: ") + _route_words(review.before)))
            return false;
    }
    if (after) {
        // Decoded again rather than taken from the "After" picture: changed cells and error cells
        // share marked_cells, and the frames of both would mix.
        BoardScene scene = _scene(*after, picture_cell_size);
        add_route(scene, review.after.plan);
        // Under a picture with no run, what no frame in it can show, as
        // render --route says it.
        QString caption = QStringLiteral("Run after");
        if (!review.after.finishable()) {
            caption = QStringLiteral("No run after");
            if (const QStringList unframed = unframed_reasons(review.after.plan); !unframed.isEmpty())
                caption += QStringLiteral(", ") + unframed.join(QStringLiteral("; "));
        }
        if (!add(std::move(scene), caption, name + QStringLiteral(" after the change: ") + _route_words(review.after)))
            return false;
    }
    return true;
}

} // namespace ow::levels
