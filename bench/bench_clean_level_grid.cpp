// Deciding whether a version of a level file is a plain level, as merge and
// resolve do for every file git hands them: a large text that is no level
// (a README under the usual *.txt pattern) should be turned away in a moment
// and in little memory. Figures only; nothing here is a pass or a fail.

#include "level_file_merge.h"

#include <QString>
#include <QTest>

#include <sys/resource.h>

class BenchCleanLevelGrid : public QObject
{
    Q_OBJECT
private slots:
    void non_level_text_data()
    {
        QTest::addColumn<QString>("text");
        // Prose: long lines of letters, every one a skipped character.
        QString prose;
        while (prose.size() < 1024 * 1024)
            prose += QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.\n");
        QTest::newRow("1 MiB of prose") << prose.left(1024 * 1024);
        // Level characters only, in rows of the right width but far too many.
        QString rows;
        while (rows.size() < 1024 * 1024)
            rows += QStringLiteral("*  -  |  #  *  -  |  #  *  -\n");
        QTest::newRow("1 MiB of level rows") << rows.left(1024 * 1024);
        // One long line of a letter: a skipped character each, before the
        // line's shape is known to be wrong.
        QTest::newRow("1 MiB of one letter") << QString(1024 * 1024, QLatin1Char('x'));
    }

    void non_level_text()
    {
        QFETCH(QString, text);
        QString why_not;
        QBENCHMARK {
            QVERIFY(!ow::levels::clean_level_grid(text, &why_not));
        }
        struct rusage usage = {};
        ::getrusage(RUSAGE_SELF, &usage);
        qInfo("%s; peak memory of the whole run so far: %ld MiB", qPrintable(why_not.left(60)), usage.ru_maxrss / 1024);
    }
};

QTEST_GUILESS_MAIN(BenchCleanLevelGrid)
#include "bench_clean_level_grid.moc"
