// Level files on disk below the window: where the read bound lies, which
// names count as existing for the overwrite question, and what an in-place
// save leaves in the file.

#include "level_file.h"

#include "file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace ow;

namespace {

const QString TOO_LARGE = QStringLiteral("it is larger than 1 MiB, too large to be a level");

} // namespace

class TestLevelFile : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;

    QString _path(const QString &name) const { return _dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }

    void cleanup() { _dir.reset(); }

    void read_bound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("a level") << qint64(551) << true;
        QTest::newRow("exactly the bound") << MAX_LEVEL_FILE_SIZE << true;
        QTest::newRow("one byte past the bound") << MAX_LEVEL_FILE_SIZE + 1 << false;
    }

    // Files of blank lines, which are valid level text of any length.
    void read_bound()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        const QString file = _path(QStringLiteral("level"));
        QVERIFY(write_file(file, QByteArray(size, '\n')));
        QString error;
        const std::optional<QString> text = read_level_file(file, &error);
        QCOMPARE(text.has_value(), read);
        QCOMPARE(error, read ? QString() : TOO_LARGE);
        if (read)
            QCOMPARE(text->size(), size);
    }

    // A regular file that claims no size but holds several MiB (the
    // kernel's symbol list): only the read itself can stop it.
    void read_stops_at_the_bound_whatever_the_size_claimed()
    {
        const QString symbols = QStringLiteral("/proc/kallsyms");
        QFile probe(symbols);
        if (QFileInfo(symbols).size() != 0 || !probe.open(QIODevice::ReadOnly)
            || probe.read(MAX_LEVEL_FILE_SIZE + 1).size() <= MAX_LEVEL_FILE_SIZE)
            QSKIP("needs a Linux /proc/kallsyms that is larger than it claims");
        QString error;
        QVERIFY(!read_level_file(symbols, &error));
        QCOMPARE(error, TOO_LARGE);
    }

    void exists_for_the_overwrite_question_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("nothing") << QStringLiteral("nothing") << false;
        QTest::newRow("a file") << QStringLiteral("file") << true;
        QTest::newRow("a folder") << QStringLiteral("folder") << true;
#ifdef Q_OS_UNIX
        QTest::newRow("link to a file") << QStringLiteral("link to file") << true;
        QTest::newRow("link to nothing yet") << QStringLiteral("link to nothing") << false;
        QTest::newRow("link to itself") << QStringLiteral("loop") << true;
        QTest::newRow("link in a loop of two") << QStringLiteral("loop of two") << true;
#endif
    }

    void exists_for_the_overwrite_question()
    {
        QFETCH(QString, kind);
        QFETCH(bool, exists);
        const QString name = _path(QStringLiteral("name"));
        const QByteArray native = QFile::encodeName(name);
        if (kind == QStringLiteral("file"))
            QVERIFY(write_file(name, "x"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(name));
#ifdef Q_OS_UNIX
        if (kind == QStringLiteral("link to file")) {
            QVERIFY(write_file(_path(QStringLiteral("real")), "x"));
            QVERIFY(::symlink("real", native.constData()) == 0);
        }
        if (kind == QStringLiteral("link to nothing"))
            QVERIFY(::symlink("missing", native.constData()) == 0);
        if (kind == QStringLiteral("loop"))
            QVERIFY(::symlink("name", native.constData()) == 0);
        if (kind == QStringLiteral("loop of two")) {
            QVERIFY(::symlink("other", native.constData()) == 0);
            QVERIFY(::symlink("name", QFile::encodeName(_path(QStringLiteral("other"))).constData()) == 0);
        }
#endif
        QCOMPARE(level_file_exists(name), exists);
        // Nothing can be under a file, so no name there exists.
        if (kind == QStringLiteral("file"))
            QVERIFY(!level_file_exists(name + QStringLiteral("/level")));
    }

    // Written in place (the file has a second link), the file holds exactly
    // the new level, whether the old content was shorter or longer.
    void in_place_write_leaves_only_the_new_level_data()
    {
        QTest::addColumn<QByteArray>("old_bytes");
        QTest::newRow("old content shorter") << QByteArray("old\n");
        QTest::newRow("old content longer") << QByteArray(5000, '#');
        QTest::newRow("old content empty") << QByteArray();
    }

    void in_place_write_leaves_only_the_new_level()
    {
#ifdef Q_OS_UNIX
        QFETCH(QByteArray, old_bytes);
        const QString file = _path(QStringLiteral("level"));
        const QString other = _path(QStringLiteral("other"));
        QVERIFY(write_file(file, old_bytes));
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        const QByteArray level = QByteArray(28, '-') + '\n';
        QString error;
        QVERIFY2(write_level_file(file, level, &error), qPrintable(error));
        QCOMPARE(read_file(file), level);
        QCOMPARE(read_file(other), level);
#else
        QSKIP("hard links are a POSIX matter here");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelFile)
#include "test_level_file.moc"
