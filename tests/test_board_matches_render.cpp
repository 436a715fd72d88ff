// razirava-levels render, run as a process, draws what the editor's board
// shows, pixel for pixel: the board widget is the reference, so this test
// belongs to the board's area and links it, and the tool's own tests
// (test_levels_render) link no widgets.

#include "board_geometry.h"
#include "file_helpers.h"
#include "level_fixtures.h"
#include "level_state.h"
#include "level_widget.h"
#include "levels_tool.h"
#include "prefs.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>

using namespace ow;

namespace {

// Painted under the board so that pixels it leaves alone can be told apart.
const QColor UNTOUCHED(1, 2, 3);

// The editor's board after opening the level: what it draws, with the
// pixels it leaves to the window's background marked.
QImage _editor_board(const QString &level_path, int c)
{
    prefs::set_cell_size(c);
    load_rows({});
    _decode_level(QString::fromUtf8(read_file(level_path)));
    set_current_cell_type(PLACEABLE_TYPES.front());
    LevelWidget board(QFileInfo(LEVELS_TOOL_PATH).dir().filePath(QStringLiteral("images")));
    QImage image(board.size(), QImage::Format_ARGB32);
    image.fill(UNTOUCHED);
    board.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The same picture with what the board leaves alone made transparent, as the
// tool writes it.
QImage _as_written(QImage board)
{
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            if (board.pixelColor(x, y) == UNTOUCHED)
                board.setPixelColor(x, y, Qt::transparent);
    return board;
}

} // namespace

class TestBoardMatchesRender : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;
    QString _level;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        prefs::init(_dir.filePath(QStringLiteral("settings.ini")));
        _level = _dir.filePath(QStringLiteral("pack.lvl"));
        QVERIFY(write_file(_level, level_text(misaligned_level_rows()).toUtf8()));
    }
    void cleanupTestCase() { prefs::close(); }

    void matches_the_editor_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<bool>("board");
        for (int c : {20, 40, 13})
            for (bool board : {false, true})
                QTest::addRow("c=%d%s", c, board ? " board" : "") << c << board;
    }
    void matches_the_editor()
    {
        QFETCH(int, c);
        QFETCH(bool, board);
        const QString png = _dir.filePath(QStringLiteral("out.png"));
        QStringList arguments{QStringLiteral("render"), QStringLiteral("--cell-size"),
                              QString::number(c),       _level,
                              QStringLiteral("-o"),     png};
        if (board)
            arguments << QStringLiteral("--board");
        const ToolRun run = run_levels_tool(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());

        const QImage written = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QImage editor = _editor_board(_level, c);
        if (!board)
            editor = editor.copy(0, 0, GRID_WIDTH * c, GRID_HEIGHT * c);
        QCOMPARE(written.size(), QSize(GRID_WIDTH * c, (board ? BOARD_ROWS : GRID_HEIGHT) * c));
        QCOMPARE(written, _as_written(editor));
    }
};

QTEST_MAIN(TestBoardMatchesRender)
#include "test_board_matches_render.moc"
