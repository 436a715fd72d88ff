// Checks a screenshot of the editor, in device pixels, for the board drawn
// evenly at one line width and for colours on it that neither the board nor
// any tile picture has, which smoothing by the compositor or the toolkit
// leaves. Prints what it measured and every fault.
//   board_check SHOT.png LINE_WIDTH IMAGES_DIR
// Exit status: 0 when all holds, 1 when not, 2 on wrong use or an
// unreadable screenshot, 3 when the screenshot shows no board (yet).

#include "../board_picture.h"

#include <QImage>
#include <QString>

#include <cstdio>

namespace {

QString _widths(const QList<int> &widths)
{
    QStringList texts;
    for (int w : widths)
        texts << QString::number(w);
    return texts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: board_check SHOT.png LINE_WIDTH IMAGES_DIR\n");
        return 2;
    }
    const QImage shot(QString::fromLocal8Bit(argv[1]));
    bool number = false;
    const int line = QString::fromLocal8Bit(argv[2]).toInt(&number);
    if (shot.isNull() || !number) {
        std::fprintf(stderr, "board_check: cannot read %s, or %s is no line width\n", argv[1], argv[2]);
        return 2;
    }
    const BoardPicture reading = read_board_picture(shot);
    if (reading.grid.isEmpty()) {
        std::printf("no board in %s\n", argv[1]);
        return 3;
    }
    if (reading.problem.isEmpty())
        std::printf(
            "board at (%d, %d), %d x %d device pixels\n"
            "  lines: top %d, left %d, bottom %d\n"
            "  vertical lines: %s\n"
            "  horizontal lines: %s\n"
            "  cross: %d down, %d across; frame: %d %d %d %d\n",
            reading.board.x(), reading.board.y(), reading.board.width(), reading.key.bottom() + 1 - reading.board.y(),
            reading.top_line, reading.left_line, reading.bottom_line, qPrintable(_widths(reading.column_lines)),
            qPrintable(_widths(reading.row_lines)), reading.cross_down, reading.cross_across, reading.frame_top,
            reading.frame_bottom, reading.frame_left, reading.frame_right);
    QStringList faults;
    const QString uneven = uneven_lines(reading, line);
    if (!uneven.isEmpty())
        faults << uneven;
    // Also when the frame or the key area could not be found: blending
    // may be why.
    const QString foreign = foreign_colours(shot, reading, board_colours(QString::fromLocal8Bit(argv[3])));
    if (!foreign.isEmpty())
        faults << foreign;
    for (const QString &fault : faults)
        std::printf("FAULT: %s\n", qPrintable(fault));
    return faults.isEmpty() ? 0 : 1;
}
