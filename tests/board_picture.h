#pragma once
// Reads a picture of the board as a screen shows it, in device pixels (a
// window's backing store or a screenshot): finds the board by its blue,
// measures its lines, the centre cross and the selection frame, and looks for
// colours that neither the board nor any tile picture has, which is what
// smoothing or a half-covered pixel leaves. Shared by the tests of the board
// at every screen scale and the end-to-end screenshot checks.
//
// It needs an empty top-left cell and an empty first column and row of cells
// (the starting level has them) and tile pictures without pure black, the
// black being the lines' and the frame's alone.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

constexpr QRgb BOARD_BLUE = 0xff539dd0;
constexpr QRgb BOARD_BLACK = 0xff000000;
constexpr QRgb BOARD_RED = 0xffc80000;
constexpr QRgb BOARD_TAN = 0xffe6ccb3;

struct BoardPicture {
    QString problem; // why the picture could not be read; empty when it could
    QRect grid;      // the blue inside the grid area's outer lines
    QRect board;     // the grid area with its top, left and bottom lines
    QRect key;       // the tan key area
    QRect frame;     // the selection frame's outline
    int top_line = 0;
    int left_line = 0;
    int bottom_line = 0;
    // Across the first row of cells: the vertical lines, left one included,
    // and the distances from each to the next; the one under the cross is
    // red and left out. Down the first column: the horizontal lines, top and
    // bottom ones included.
    QList<int> column_lines;
    QList<int> column_pitches;
    QList<int> row_lines;
    int cross_down = 0;   // the vertical arm, as the first row of cells crosses it
    int cross_across = 0; // the horizontal arm, as the first column crosses it
    int frame_top = 0;
    int frame_bottom = 0;
    int frame_left = 0;
    int frame_right = 0;
};

inline QRect bounding_box_of(const QImage &image, QRgb colour, const QRect &within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x)
            if (row[x] == colour)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// The runs of one colour along a line of pixels, as (start, length).
inline QList<QPair<int, int>> runs_of(QRgb colour, int from, int to, const std::function<QRgb(int)> &at)
{
    QList<QPair<int, int>> runs;
    for (int i = from; i <= to; ++i) {
        if (at(i) != colour)
            continue;
        if (!runs.isEmpty() && runs.last().first + runs.last().second == i)
            ++runs.last().second;
        else
            runs.append({i, 1});
    }
    return runs;
}

// How many pixels of `colour` follow one another from `from` on, stepping by `step`.
inline int run_from(QRgb colour, int from, int step, int limit, const std::function<QRgb(int)> &at)
{
    int n = 0;
    for (int i = from; i >= 0 && i < limit && at(i) == colour; i += step)
        ++n;
    return n;
}

inline BoardPicture read_board_picture(const QImage &picture)
{
    BoardPicture r;
    const QImage shot = picture.convertToFormat(QImage::Format_RGB32);
    r.grid = bounding_box_of(shot, BOARD_BLUE, shot.rect());
    if (r.grid.isEmpty()) {
        r.problem = QStringLiteral("no board blue in the picture");
        return r;
    }
    const auto pixel = [&shot](int x, int y) { return shot.rect().contains(x, y) ? shot.pixel(x, y) : QRgb(0); };
    const int row = r.grid.top() + 1;
    const int column = r.grid.left() + 1;
    const auto along_row = [&](int x) { return pixel(x, row); };
    const auto down_column = [&](int y) { return pixel(column, y); };

    r.top_line = run_from(BOARD_BLACK, r.grid.top() - 1, -1, shot.height(), down_column);
    r.left_line = run_from(BOARD_BLACK, r.grid.left() - 1, -1, shot.width(), along_row);
    r.bottom_line = run_from(BOARD_BLACK, r.grid.bottom() + 1, 1, shot.height(), down_column);
    r.board = QRect(QPoint(r.grid.left() - r.left_line, r.grid.top() - r.top_line),
                    QPoint(r.grid.right(), r.grid.bottom() + r.bottom_line));

    const auto verticals = runs_of(BOARD_BLACK, r.board.left(), r.grid.right(), along_row);
    for (qsizetype i = 0; i < verticals.size(); ++i) {
        r.column_lines << verticals[i].second;
        if (i > 0)
            r.column_pitches << verticals[i].first - verticals[i - 1].first;
    }
    const auto downs = runs_of(BOARD_RED, r.board.left(), r.grid.right(), along_row);
    r.cross_down = downs.size() == 1 ? downs[0].second : -1;
    for (const auto &line : runs_of(BOARD_BLACK, r.board.top(), r.board.bottom(), down_column))
        r.row_lines << line.second;
    const auto acrosses = runs_of(BOARD_RED, r.board.top(), r.board.bottom(), down_column);
    r.cross_across = acrosses.size() == 1 ? acrosses[0].second : -1;

    // Below the grid's bottom line only the selection frame is black.
    const QRect below(QPoint(r.board.left(), r.board.bottom() + 1), QPoint(r.board.right(), shot.height() - 1));
    r.key = bounding_box_of(shot, BOARD_TAN, below);
    if (r.key.isEmpty()) {
        r.problem = QStringLiteral("no key area tan under the grid");
        return r;
    }
    r.frame = bounding_box_of(shot, BOARD_BLACK, below.intersected(QRect(below.topLeft(), r.key.bottomRight())));
    if (r.frame.isEmpty()) {
        r.problem = QStringLiteral("no selection frame in the key area");
        return r;
    }
    const QPoint mid = r.frame.center();
    const auto frame_column = [&](int y) { return pixel(mid.x(), y); };
    const auto frame_row = [&](int x) { return pixel(x, mid.y()); };
    r.frame_top = run_from(BOARD_BLACK, r.frame.top(), 1, shot.height(), frame_column);
    r.frame_bottom = run_from(BOARD_BLACK, r.frame.bottom(), -1, shot.height(), frame_column);
    r.frame_left = run_from(BOARD_BLACK, r.frame.left(), 1, shot.width(), frame_row);
    r.frame_right = run_from(BOARD_BLACK, r.frame.right(), -1, shot.width(), frame_row);
    return r;
}

// The board's own colours and every opaque colour of the top-left 20 x 20
// of the pictures in images_dir: all a board drawn without smoothing shows.
inline QSet<QRgb> board_colours(const QString &images_dir)
{
    QSet<QRgb> colours{BOARD_BLUE, BOARD_BLACK, BOARD_RED, BOARD_TAN};
    const QDir dir(images_dir);
    for (const QString &name : dir.entryList({QStringLiteral("*.png")})) {
        const QImage picture = QImage(dir.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < qMin(20, picture.height()); ++y)
            for (int x = 0; x < qMin(20, picture.width()); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    colours.insert(picture.pixel(x, y));
    }
    return colours;
}

// The pixels of the grid area and the key area (the gap between them shows
// the window's background) whose colour is not in `allowed`: their count and
// the first few, for a message.
inline QString foreign_colours(const QImage &picture, const BoardPicture &r, const QSet<QRgb> &allowed)
{
    const QImage shot = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    QStringList first;
    for (const QRect &area : {r.board, r.key})
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb colour = shot.pixel(x, y);
                if (allowed.contains(colour))
                    continue;
                if (++count <= 5)
                    first << QStringLiteral("%1 at (%2, %3)").arg(QColor(colour).name()).arg(x).arg(y);
            }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels of foreign colours, such as %2").arg(count).arg(first.join(QStringLiteral(", ")));
}

// Every check of a board drawn evenly at one line width: all grid lines,
// the top and left ones included, that wide; both arms of the cross three
// lines wide; the four sides of the frame one line wide; the distances
// between lines differing by at most one device pixel. Empty when all hold.
inline QString uneven_lines(const BoardPicture &r, int line)
{
    if (!r.problem.isEmpty())
        return r.problem;
    QStringList faults;
    const auto expect = [&](const QString &what, int actual, int wanted) {
        if (actual != wanted)
            faults << QStringLiteral("%1 is %2 wide, not %3").arg(what).arg(actual).arg(wanted);
    };
    expect(QStringLiteral("top line"), r.top_line, line);
    expect(QStringLiteral("left line"), r.left_line, line);
    expect(QStringLiteral("bottom line"), r.bottom_line, line);
    // 28 and 20 lines, less the ones beyond the board and under the cross.
    expect(QStringLiteral("count of vertical lines"), int(r.column_lines.size()), 27);
    expect(QStringLiteral("count of horizontal lines"), int(r.row_lines.size()), 20);
    for (qsizetype i = 0; i < r.column_lines.size(); ++i)
        expect(QStringLiteral("vertical line %1").arg(i), r.column_lines[i], line);
    for (qsizetype i = 0; i < r.row_lines.size(); ++i)
        expect(QStringLiteral("horizontal line %1").arg(i), r.row_lines[i], line);
    expect(QStringLiteral("the cross's vertical arm"), r.cross_down, 3 * line);
    expect(QStringLiteral("the cross's horizontal arm"), r.cross_across, 3 * line);
    expect(QStringLiteral("the frame's top"), r.frame_top, line);
    expect(QStringLiteral("the frame's bottom"), r.frame_bottom, line);
    expect(QStringLiteral("the frame's left side"), r.frame_left, line);
    expect(QStringLiteral("the frame's right side"), r.frame_right, line);
    if (!r.column_pitches.isEmpty()) {
        // The pitch across the cross's line is two cells.
        QList<int> pitches = r.column_pitches;
        std::sort(pitches.begin(), pitches.end());
        pitches.removeLast();
        if (pitches.last() - pitches.first() > 1)
            faults << QStringLiteral("cells from %1 to %2 device pixels wide").arg(pitches.first()).arg(pitches.last());
    }
    return faults.join(QStringLiteral("; "));
}
