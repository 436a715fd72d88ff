// razirava-levels render under a limit on its address space (ulimit -v, a
// real RLIMIT_AS set in the child): a picture there is no memory for is
// reported as "out of memory" and the others are still drawn, exactly as
// without the limit; the program never aborts, crashes or hangs.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"
#include "sanitized.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

constexpr int LEVELS = 15;
constexpr qint64 MIB = 1024 * 1024;
const QByteArray SOUND = level_text({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))}).toUtf8();

QString _level_name(int i)
{
    return QStringLiteral("%1.txt").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestLevelsRenderMemory : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;
    QStringList _files; // the levels, then a file far too large to be one

    // Sets a limit of `limit` bytes on the address space of the process to
    // be started, none when 0.
    static ProcessSetup _limited(qint64 limit)
    {
        return [limit](QProcess &process) {
#ifdef Q_OS_UNIX
            if (limit > 0)
                process.setChildProcessModifier([limit] {
                    const struct rlimit as = {rlim_t(limit), rlim_t(limit)};
                    ::setrlimit(RLIMIT_AS, &as);
                });
#else
            Q_UNUSED(process);
            Q_UNUSED(limit);
#endif
        };
    }
    // Draws every file into the folder `into` (made afresh) under `limit`.
    ToolRun _render(const QStringList &options, const QString &into, qint64 limit) const
    {
        if (!QDir(_dir.filePath(into)).removeRecursively())
            return {};
        return run_levels_tool(QStringList{QStringLiteral("render")} + options + _files
                                   + QStringList{QStringLiteral("-o"), into + QLatin1Char('/')},
                               _dir.path(), _limited(limit));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // Levels that differ, so that a picture written for the wrong one shows.
        for (int i = 0; i < LEVELS; ++i) {
            _files << _level_name(i);
            QVERIFY(write_file(_dir.filePath(_files.back()), with_cells(SOUND, {{i + 1, 5, '|'}})));
        }
        // 80 MiB that take no room on disk.
        QFile big(_dir.filePath(QStringLiteral("big.txt")));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(80 * MIB));
        _files << QStringLiteral("big.txt");
    }

    void out_of_memory_is_a_pictures_failure_data()
    {
        QTest::addColumn<QStringList>("options");
        const QStringList board{QStringLiteral("--board"), QStringLiteral("--cell-size"), QStringLiteral("98")};
        QTest::newRow("render") << board;
        QTest::newRow("render --route") << board + QStringList{QStringLiteral("--route")};
    }

    // From a limit under which few pictures fit to one under which all do:
    // every run ends with exit status 2 (the file too large is always an
    // error), each level either drawn byte for byte as without a limit or
    // named as out of memory, and nothing else said.
    void out_of_memory_is_a_pictures_failure()
    {
#ifndef Q_OS_UNIX
        QSKIP("no RLIMIT_AS here");
#endif
        if (SANITIZED)
            QSKIP("a sanitizer reserves more address space than any limit here leaves");
        QFETCH(QStringList, options);
        const ToolRun free_run = _render(options, QStringLiteral("free"), 0);
        QCOMPARE(free_run.err,
                 QByteArray("razirava-levels: render: big.txt: it is larger than 1 MiB, too large to be a "
                            "level\n"));
        QCOMPARE(free_run.status, 2);
        QList<QByteArray> pictures;
        for (int i = 0; i < LEVELS; ++i)
            pictures << read_file(_dir.filePath(QStringLiteral("free/%1.png").arg(i, 2, 10, QLatin1Char('0'))));

        // The least limit under which one level is drawn (found by halves:
        // one picture is drawn on one thread, the same way every time), and
        // one a little under it, which leaves room to start and none to draw.
        qint64 low = 0;
        qint64 high = 1024 * MIB;
        const QStringList one{_files.front()};
        while (high - low > MIB) {
            const qint64 middle = (low + high) / 2;
            const ToolRun run = run_levels_tool(QStringList{QStringLiteral("render")} + options + one
                                                    + QStringList{QStringLiteral("-o"), QStringLiteral("-")},
                                                _dir.path(), _limited(middle));
            (run.status == 0 ? high : low) = middle;
        }
        QList<qint64> limits{high - 8 * MIB};
        for (qint64 limit = 200 * MIB; limit <= 900 * MIB; limit += 100 * MIB)
            limits << limit;

        int drawn_under_a_limit = 0;
        int failed_under_a_limit = 0;
        for (const qint64 limit : limits) {
            const ToolRun run = _render(options, QStringLiteral("limited"), limit);
            const QByteArray under = "under " + QByteArray::number(limit / MIB) + " MiB: ";
            QVERIFY2(run.status == 2, under + "exit status " + QByteArray::number(run.status) + "\n" + run.err);
            QList<QByteArray> lines = run.err.split('\n');
            QCOMPARE(lines.takeLast(), QByteArray());
            QVERIFY2(
                lines.removeAll("razirava-levels: render: big.txt: it is larger than 1 MiB, too large to be a level")
                    == 1,
                under + run.err);
            for (int i = 0; i < LEVELS; ++i) {
                const QString picture = _dir.filePath(QStringLiteral("limited/%1.png").arg(i, 2, 10, QLatin1Char('0')));
                const QByteArray failure =
                    "razirava-levels: render: cannot draw " + _files[i].toUtf8() + ": out of memory";
                if (lines.removeAll(failure) == 1) {
                    QVERIFY2(!QFileInfo::exists(picture), under + failure);
                    ++failed_under_a_limit;
                } else {
                    QVERIFY2(read_file(picture) == pictures[i], under + _files[i].toUtf8());
                    ++drawn_under_a_limit;
                }
            }
            QVERIFY2(lines.isEmpty(), under + lines.join('\n'));
        }
        // Some pictures could not be drawn, and some could.
        QVERIFY(failed_under_a_limit >= LEVELS);
        QVERIFY(drawn_under_a_limit > 0);
        QVERIFY(QDir(_dir.filePath(QStringLiteral("limited"))).removeRecursively());
        QVERIFY(QDir(_dir.filePath(QStringLiteral("free"))).removeRecursively());
    }
};

QTEST_GUILESS_MAIN(TestLevelsRenderMemory)
#include "test_levels_render_memory.moc"
