// The server never shows a level the GUI thread was in the middle of
// changing. One thread edits the level without pause, the way the GUI thread
// does (clicks, drag steps, loads, fills), and records every level it leaves
// between two operations, numbered; another fetches the level over HTTP
// meanwhile and notes which operations had finished before each fetch began
// and which had begun when it ended. Every body must be one of the levels of
// that window (a level from elsewhere in the run would hide a half-done
// operation whose in-between state happens to occur at another time), and
// each keeps the invariant every operation here keeps: exactly one bear and
// one door.

#include "level_server.h"
#include "level_state.h"
#include "level_text.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <random>
#include <string_view>
#include <vector>

using namespace ow;

namespace {

constexpr int MAX_FETCHES = 3000;
constexpr qint64 MAX_FETCH_MS = 8000;
constexpr size_t MAX_EDITS = 3'000'000;

size_t _hash_of(QByteArrayView text)
{
    return std::hash<std::string_view>{}(std::string_view(text.data(), static_cast<size_t>(text.size())));
}

// One fetch, and the window of operations it overlapped: level k is the one
// left by the first k operations, and the body must be one of the levels
// first..last.
struct Fetch {
    size_t first = 0;
    size_t last = 0;
    QByteArray body;
};

// The body of one fetch, or an empty array if the fetch failed.
QByteArray _fetch_body(quint16 port)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    reply += socket.readAll();
    const qsizetype end = reply.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

// A random level with exactly one bear and one door.
Grid _random_level(std::mt19937 &rng)
{
    Grid g = create_grid();
    for (Column &column : g)
        for (CellType &ct : column) {
            const CellType pick = PLACEABLE_TYPES[rng() % 15]; // no ERASER
            ct = is_singleton(pick) ? CellType::EMPTY : pick;
        }
    const int door = static_cast<int>(rng() % 532);
    const int bear = (door + 1 + static_cast<int>(rng() % 531)) % 532;
    g[door % GRID_WIDTH][door / GRID_WIDTH] = CellType::DOOR;
    g[bear % GRID_WIDTH][bear / GRID_WIDTH] = CellType::BEAR;
    return g;
}

// One operation of the GUI thread, chosen at random, that keeps one bear and one door.
void _random_edit(std::mt19937 &rng)
{
    const unsigned r = rng() % 1000;
    int x = static_cast<int>(rng() % GRID_WIDTH);
    int y = static_cast<int>(rng() % GRID_HEIGHT);
    if (r < 600) {
        // The board never clicks the bear or the door itself.
        while (is_singleton(cell_at(x, y))) {
            x = static_cast<int>(rng() % GRID_WIDTH);
            y = static_cast<int>(rng() % GRID_HEIGHT);
        }
        set_current_cell_type(PLACEABLE_TYPES[rng() % PLACEABLE_TYPES.size()]);
        toggle_grid_entry(x, y);
    } else if (r < 950) {
        const CellType drag = PLACEABLE_TYPES[rng() % 15];
        paint_drag_cell(x, y, drag);
    } else if (r < 980) {
        replace_level(_random_level(rng));
    } else if (r < 995) {
        static const CellType fills[] = {CellType::BRICK, CellType::SOLID_BRICK, CellType::LADDER, CellType::BAR};
        fill_level(fills[rng() % 4]);
    } else {
        init_grid();
    }
}

} // namespace

class TestConsistentRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void every_body_is_a_level_of_its_fetch()
    {
        init_grid();
        const auto server = _start_server(0);
        QVERIFY(server);
        const quint16 port = server->port();

        // Operations finished, and operations begun, so far.
        std::atomic<size_t> finished{0};
        std::atomic<size_t> begun{0};
        std::atomic<bool> editing_done{false};
        std::atomic<bool> fetching_done{false};
        std::vector<Fetch> fetches;
        int failed_fetches = 0;
        const std::unique_ptr<QThread> fetcher(QThread::create([&] {
            QElapsedTimer clock;
            clock.start();
            while (!editing_done.load() && fetches.size() < MAX_FETCHES && clock.elapsed() < MAX_FETCH_MS) {
                Fetch fetch;
                // Any level the server reads during the fetch was left by an
                // operation that finished no earlier than this one...
                fetch.first = finished.load();
                fetch.body = _fetch_body(port);
                // ...and by one that had begun by now.
                fetch.last = begun.load();
                if (fetch.body.isEmpty())
                    ++failed_fetches;
                else
                    fetches.push_back(std::move(fetch));
            }
            fetching_done.store(true);
        }));

        // This thread plays the GUI thread: the only one that changes the level.
        std::vector<size_t> levels;
        levels.reserve(1 << 20);
        levels.push_back(_hash_of(encode_grid(grid())));
        std::mt19937 rng(20261215);
        fetcher->start();
        while (!fetching_done.load()) {
            if (levels.size() >= MAX_EDITS) {
                editing_done.store(true);
                break;
            }
            begun.store(levels.size());
            _random_edit(rng);
            levels.push_back(_hash_of(encode_grid(grid())));
            finished.store(levels.size() - 1);
        }
        editing_done.store(true);
        QVERIFY(fetcher->wait(30000));

        QCOMPARE(failed_fetches, 0);
        QVERIFY2(fetches.size() >= 100, qPrintable(QString::number(fetches.size())));
        size_t widest = 0;
        for (const Fetch &fetch : fetches) {
            QCOMPARE(fetch.body.size(), LEVEL_TEXT_SIZE);
            QVERIFY(fetch.first <= fetch.last && fetch.last < levels.size());
            const auto window_begin = levels.begin() + static_cast<std::ptrdiff_t>(fetch.first);
            const auto window_end = levels.begin() + static_cast<std::ptrdiff_t>(fetch.last) + 1;
            QVERIFY2(std::find(window_begin, window_end, _hash_of(fetch.body)) != window_end,
                     qPrintable(QStringLiteral("a level not held during operations %1 to %2:\n%3")
                                    .arg(fetch.first)
                                    .arg(fetch.last)
                                    .arg(QString::fromUtf8(fetch.body))));
            QCOMPARE(fetch.body.count('P'), 1);
            QCOMPARE(fetch.body.count('D'), 1);
            widest = std::max(widest, fetch.last - fetch.first);
        }
        qInfo("%zu edits, %zu fetches, each a level held during its fetch (widest window %zu operations)",
              levels.size() - 1, fetches.size(), widest);
        // The fetches overlapped the edits rather than all seeing one level.
        std::vector<QByteArray> bodies;
        for (const Fetch &fetch : fetches)
            bodies.push_back(fetch.body);
        std::sort(bodies.begin(), bodies.end());
        QVERIFY(std::unique(bodies.begin(), bodies.end()) - bodies.begin() > 10);
    }
};

QTEST_GUILESS_MAIN(TestConsistentRead)
#include "test_consistent_read.moc"
