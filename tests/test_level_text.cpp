// The level text: what the encoder writes and how the decoder reads files
// from any platform and texts that are damaged or odd.

#include "cell_types.h"
#include "level_fixtures.h"
#include "level_state.h"
#include "level_text.h"

#include <QTest>

using namespace ow;

namespace {

// Every kind of cell somewhere, spread so that rows differ and end in spaces.
QStringList _sample_rows()
{
    return {
        QStringLiteral("-*@DE12GP|><^v# "),
        QStringLiteral("   ##   "),
        QString(),
        QStringLiteral("||||||||||||||||||||||||||||"),
        QStringLiteral("EEEEE11111222@@@^^^vvv<<>>"),
        QStringLiteral("                           G"),
    };
}

} // namespace

class TestLevelText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodes_starting_level()
    {
        init_grid();
        const QByteArray text = _encode_level();
        QCOMPARE(text.size(), LEVEL_TEXT_SIZE);
        QCOMPARE(text.size(), 551);
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), GRID_HEIGHT + 1); // one LF after every line, the last too
        QVERIFY(lines.last().isEmpty());
        for (int y = 0; y < GRID_HEIGHT; ++y) {
            const QByteArray expected = y == 10
                ? QByteArray(10, ' ') + 'D' + QByteArray(3, ' ') + 'P' + QByteArray(13, ' ')
                : QByteArray(GRID_WIDTH, ' ');
            QCOMPARE(lines[y], expected);
        }
    }

    void encodes_every_cell_in_place()
    {
        // Cell (x, y) is character x of line y, whatever it holds.
        Grid g = create_grid();
        int k = 0;
        for (int x = 0; x < GRID_WIDTH; ++x)
            for (int y = 0; y < GRID_HEIGHT; ++y)
                g[x][y] = PLACEABLE_TYPES[(k++ * 7) % 15]; // the 15 storable kinds that are not EMPTY
        const QByteArray text = encode_grid(g);
        QCOMPARE(text.size(), LEVEL_TEXT_SIZE);
        for (int y = 0; y < GRID_HEIGHT; ++y) {
            QCOMPARE(text[y * (GRID_WIDTH + 1) + GRID_WIDTH], '\n');
            for (int x = 0; x < GRID_WIDTH; ++x)
                QCOMPARE(text[y * (GRID_WIDTH + 1) + x], get_cell_char(g[x][y]));
        }
    }

    // Texts that must all load the sample level.
    void decodes_variants_of_one_level_data()
    {
        QTest::addColumn<QString>("text");
        const QString lf = level_text(_sample_rows());
        QString crlf = lf;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QString cr = lf;
        cr.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        QString bare = lf;
        bare.remove(QLatin1Char('\n'));
        QTest::newRow("LF") << lf;
        QTest::newRow("CR LF") << crlf;
        QTest::newRow("lone CR") << cr;
        QTest::newRow("no line ends") << bare;
        QTest::newRow("byte-order mark") << QChar(0xFEFF) + lf;
        QTest::newRow("tabs and foreign letters skipped")
            << QStringLiteral("\t\u00e9\u4e2d\U0001F600") + crlf + QStringLiteral("xyz");
        QTest::newRow("twentieth line ignored") << lf + QString(GRID_WIDTH, QLatin1Char('#')) + QLatin1Char('\n');
        QTest::newRow("anything after the last cell ignored") << bare + QStringLiteral("PPPPDDDD@@@@");
    }

    void decodes_variants_of_one_level()
    {
        QFETCH(QString, text);
        const Grid expected = decode_grid(QStringView(level_text(_sample_rows())));
        QVERIFY(decode_grid(QStringView(text)) == expected);
        // The same text as UTF-8 bytes reads the same.
        const QByteArray utf8 = text.toUtf8();
        QVERIFY(decode_grid(QByteArrayView(utf8)) == expected);

        init_grid();
        set_current_cell_type(CellType::LADDER);
        _decode_level(text);
        QVERIFY(grid() == expected);
        QCOMPARE(counters().bunny_count, 16);
        QCOMPARE(counters().crate_count, 4);
        QCOMPARE(counters().moving_brick_count, 14);
        QCOMPARE(current_cell_type(), CellType::LADDER); // the selection is not part of a level
    }

    void sample_level_as_expected()
    {
        // Pins the reading of the sample that the table above relies on.
        const Grid g = decode_grid(QStringView(level_text(_sample_rows())));
        QCOMPARE(g[0][0], CellType::BAR);
        QCOMPARE(g[3][0], CellType::DOOR);
        QCOMPARE(g[8][0], CellType::BEAR);
        QCOMPARE(g[12][0], CellType::MOVING_BRICK_UP);
        QCOMPARE(g[13][0], CellType::MOVING_BRICK_DOWN);
        QCOMPARE(g[14][0], CellType::SOLID_BRICK);
        QCOMPARE(g[4][1], CellType::SOLID_BRICK);
        QCOMPARE(g[27][3], CellType::LADDER);
        QCOMPARE(g[27][5], CellType::CANDY);
        QCOMPARE(count_cells(g, CellType::EMPTY), GRID_WIDTH * GRID_HEIGHT - 15 - 2 - 28 - 26 - 1);
    }

    void empty_text_gives_empty_level()
    {
        init_grid();
        fill_level(CellType::BRICK);
        _decode_level(QString());
        QCOMPARE(count_cells(grid(), CellType::EMPTY), GRID_WIDTH * GRID_HEIGHT);
        QCOMPARE(counters().bunny_count, 0);
        QCOMPARE(counters().crate_count, 0);
        QCOMPARE(counters().moving_brick_count, 0);
    }

    void missing_cells_stay_empty()
    {
        // A short text loads what it has; no door or bear is added.
        _decode_level(QStringLiteral("@@\n"));
        QCOMPARE(cell_at(0, 0), CellType::CRATE);
        QCOMPARE(cell_at(1, 0), CellType::CRATE);
        QCOMPARE(count_cells(grid(), CellType::EMPTY), GRID_WIDTH * GRID_HEIGHT - 2);
        QCOMPARE(counters().crate_count, 2);
    }

    void full_level_of_bunnies_loads_beyond_limit()
    {
        _decode_level(level_text(QStringList(GRID_HEIGHT, QString(GRID_WIDTH, QLatin1Char('E')))));
        QCOMPARE(count_cells(grid(), CellType::BUNNY), 532);
        QCOMPARE(counters().bunny_count, 532);

        // Editing now refuses every new bunny of another kind; removing one still works.
        set_current_cell_type(CellType::SMART_BUNNY);
        QCOMPARE(toggle_grid_entry(5, 5), CellType::SMART_BUNNY);
        QCOMPARE(cell_at(5, 5), CellType::BUNNY);
        QCOMPARE(counters().bunny_count, 532);
        set_current_cell_type(CellType::BUNNY);
        QCOMPARE(toggle_grid_entry(5, 5), CellType::EMPTY);
        QCOMPARE(counters().bunny_count, 531);
        QCOMPARE(toggle_grid_entry(5, 5), CellType::BUNNY); // refused: still far above 50
        QCOMPARE(cell_at(5, 5), CellType::EMPTY);
    }

    void stray_characters_shift_the_level_data()
    {
        QTest::addColumn<QString>("stray");
        QTest::addColumn<bool>("shifts");
        QTest::newRow("upper-case V") << QStringLiteral("V") << false;
        QTest::newRow("lower-case v") << QStringLiteral("v") << true;
        QTest::newRow("tab") << QStringLiteral("\t") << false;
        QTest::newRow("space") << QStringLiteral(" ") << true;
        QTest::newRow("NUL") << QString(QChar(0)) << false;
    }

    // A stray character at the start either is a cell, and pushes every
    // later cell one place on, or is skipped and changes nothing.
    void stray_characters_shift_the_level()
    {
        QFETCH(QString, stray);
        QFETCH(bool, shifts);
        const QString text = level_text(_sample_rows());
        const Grid plain = decode_grid(QStringView(text));
        const Grid read = decode_grid(QStringView(stray + text));
        if (!shifts) {
            QVERIFY(read == plain);
            return;
        }
        QVERIFY(read != plain);
        for (int k = 1; k < GRID_WIDTH * GRID_HEIGHT; ++k) {
            const int x = k % GRID_WIDTH, y = k / GRID_WIDTH;
            const int px = (k - 1) % GRID_WIDTH, py = (k - 1) / GRID_WIDTH;
            QCOMPARE(read[x][y], plain[px][py]);
        }
    }

    void trimmed_lines_misalign()
    {
        // Trailing spaces are cells: a text with them trimmed loads shifted.
        QString trimmed;
        for (const QString &line : level_text(_sample_rows()).split(QLatin1Char('\n')))
            trimmed += line.trimmed() + QLatin1Char('\n');
        QVERIFY(decode_grid(QStringView(trimmed)) != decode_grid(QStringView(level_text(_sample_rows()))));
    }

    void round_trip_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("starting level") << QStringList();
        QTest::newRow("sample") << _sample_rows();
        QTest::newRow("all bunnies") << QStringList(GRID_HEIGHT, QString(GRID_WIDTH, QLatin1Char('2')));
        QTest::newRow("all moving bricks") << QStringList(GRID_HEIGHT, QStringLiteral("<>^v").repeated(7));
    }

    void round_trip()
    {
        QFETCH(QStringList, rows);
        if (rows.isEmpty())
            init_grid();
        else
            _decode_level(level_text(rows));
        const Grid before = grid();
        const QByteArray text = _encode_level();
        fill_level(CellType::LADDER);
        _decode_level(QString::fromUtf8(text));
        QVERIFY(grid() == before);
        QCOMPARE(_encode_level(), text);
        const Counters truth = count_objects(before);
        QCOMPARE(counters().bunny_count, truth.bunny_count);
        QCOMPARE(counters().crate_count, truth.crate_count);
        QCOMPARE(counters().moving_brick_count, truth.moving_brick_count);
    }
};

QTEST_GUILESS_MAIN(TestLevelText)
#include "test_level_text.moc"
