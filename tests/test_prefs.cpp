// The preferences layer over a temporary settings file, and the recent-files list.

#include "prefs.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestPrefs : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

    QString file(const QString &name) const { return QDir::cleanPath(_dir.filePath(name)); }
    // The form the recent list stores and returns: with the platform's own separators.
    QString recorded(const QString &name) const { return QDir::toNativeSeparators(file(name)); }

    void touch(const QString &name) const
    {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QStringList recent_keys() const
    {
        QStringList keys = prefs::get_keys();
        keys.removeIf([](const QString &k) { return !k.startsWith(QLatin1String("RecentFile2")); });
        keys.sort();
        return keys;
    }

private Q_SLOTS:
    void before_init_gives_defaults()
    {
        QCOMPARE(prefs::get_cell_size(), 20);
        QCOMPARE(prefs::get_chooser_dir(), QStringLiteral("./"));
        prefs::set_cell_size(40);
        prefs::add_to_recent(QStringLiteral("/tmp/x"));
        QCOMPARE(prefs::get_cell_size(), 20);
        QVERIFY(prefs::get_keys().isEmpty());
        QVERIFY(prefs::get_recent_files().isEmpty());
    }

    // Before each test but the first, which checks the layer before any store exists.
    void init()
    {
        if (qstrcmp(QTest::currentTestFunction(), "before_init_gives_defaults") == 0)
            return;
        QVERIFY(_dir.isValid());
        prefs::init(_dir.filePath(QStringLiteral("settings.ini")));
        prefs::settings()->clear();
    }

    void empty_store_defaults()
    {
        QCOMPARE(prefs::get_cell_size(), 20);
        QCOMPARE(prefs::get_chooser_dir(), QStringLiteral("./"));
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(prefs::get_string(QStringLiteral("nothing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    }

    void stored_text_is_returned_even_if_empty()
    {
        prefs::set_string(QStringLiteral("k"), QString(""));
        QCOMPARE(prefs::get_string(QStringLiteral("k"), QStringLiteral("dflt")), QString(""));
        prefs::set_chooser_dir(QStringLiteral("/some/where"));
        QCOMPARE(prefs::get_chooser_dir(), QStringLiteral("/some/where"));
    }

    void cell_size_readings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("40") << QVariant(QStringLiteral("40")) << 40;
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 40 ")) << 40;
        QTest::newRow("signed") << QVariant(QStringLiteral("-3")) << -3;
        QTest::newRow("40.0 is not an integer") << QVariant(QStringLiteral("40.0")) << 20;
        QTest::newRow("empty") << QVariant(QString("")) << 20;
        QTest::newRow("word") << QVariant(QStringLiteral("big")) << 20;
        QTest::newRow("number") << QVariant(40) << 40;
        QTest::newRow("real number") << QVariant(40.7) << 40;
        QTest::newRow("huge real") << QVariant(1e300) << 20;
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("40")}) << 20;
    }

    void cell_size_readings()
    {
        QFETCH(QVariant, stored);
        prefs::settings()->setValue(QStringLiteral("editor-size"), stored);
        QTEST(prefs::get_cell_size(), "expected");
    }

    void cell_size_round_trip()
    {
        prefs::set_cell_size(40);
        QCOMPARE(prefs::get_string(QStringLiteral("editor-size")), QStringLiteral("40"));
        QCOMPARE(prefs::get_cell_size(), 40);
    }

    void recording_again_moves_to_top()
    {
        touch(QStringLiteral("a"));
        touch(QStringLiteral("b"));
        prefs::add_to_recent(file(QStringLiteral("a")));
        prefs::add_to_recent(file(QStringLiteral("b")));
        prefs::add_to_recent(file(QStringLiteral("a")));
        QCOMPARE(prefs::get_recent_files(),
                 (QStringList{recorded(QStringLiteral("a")), recorded(QStringLiteral("b"))}));
        QCOMPARE(recent_keys(), (QStringList{QStringLiteral("RecentFile22"), QStringLiteral("RecentFile23")}));
    }

    void relative_and_absolute_names_are_one_entry()
    {
        touch(QStringLiteral("level.txt"));
        const QString saved_cwd = QDir::currentPath();
        QDir::setCurrent(_dir.path());
        prefs::add_to_recent(QStringLiteral("./sub/../level.txt"));
        prefs::add_to_recent(file(QStringLiteral("level.txt")));
        prefs::add_to_recent(QStringLiteral("level.txt"));
        QDir::setCurrent(saved_cwd);
        QCOMPARE(prefs::get_recent_files(), QStringList{recorded(QStringLiteral("level.txt"))});
        QCOMPARE(recent_keys(), QStringList{QStringLiteral("RecentFile23")});
    }

    void clearing_restarts_numbering()
    {
        touch(QStringLiteral("a"));
        prefs::add_to_recent(file(QStringLiteral("a")));
        prefs::add_to_recent(file(QStringLiteral("b")));
        prefs::clear_recent();
        QVERIFY(recent_keys().isEmpty());
        prefs::add_to_recent(file(QStringLiteral("a")));
        QCOMPARE(recent_keys(), QStringList{QStringLiteral("RecentFile21")});
    }

    void missing_files_hidden_until_they_return()
    {
        touch(QStringLiteral("a"));
        touch(QStringLiteral("gone"));
        prefs::add_to_recent(file(QStringLiteral("gone")));
        prefs::add_to_recent(file(QStringLiteral("a")));
        QVERIFY(QFile::remove(file(QStringLiteral("gone"))));
        QCOMPARE(prefs::get_recent_files(), QStringList{recorded(QStringLiteral("a"))});
        touch(QStringLiteral("gone"));
        QCOMPARE(prefs::get_recent_files(),
                 (QStringList{recorded(QStringLiteral("a")), recorded(QStringLiteral("gone"))}));
    }

    void non_numeric_suffixes()
    {
        touch(QStringLiteral("a"));
        touch(QStringLiteral("odd"));
        prefs::set_string(QStringLiteral("RecentFile2x"), file(QStringLiteral("odd")));
        prefs::set_string(QStringLiteral("RecentFile2"), file(QStringLiteral("odd")));
        prefs::set_string(QStringLiteral("RecentFile29junk"), file(QStringLiteral("a")));
        QVERIFY(prefs::get_recent_files().isEmpty());

        prefs::add_to_recent(file(QStringLiteral("a"))); // removes RecentFile29junk, numbering starts at 1
        QCOMPARE(recent_keys(), (QStringList{QStringLiteral("RecentFile2"), QStringLiteral("RecentFile21"),
                                             QStringLiteral("RecentFile2x")}));
        prefs::add_to_recent(file(QStringLiteral("odd"))); // removes both odd keys
        QCOMPARE(recent_keys(), (QStringList{QStringLiteral("RecentFile21"), QStringLiteral("RecentFile22")}));

        prefs::set_string(QStringLiteral("RecentFile2zz"), file(QStringLiteral("a")));
        prefs::clear_recent();
        QVERIFY(recent_keys().isEmpty());
    }

    // Windows file names ignore letter case and take either separator, so there
    // every spelling of one file is one entry, listed as last recorded but with
    // backslashes; elsewhere each spelling names a file of its own.
    void spellings_of_one_file_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("name_as_recorded");
        QTest::addColumn<int>("entries_elsewhere");
        const QString path = file(QStringLiteral("Level.txt"));
        QString backslashed = path;
        backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QTest::newRow("same spelling") << path << "Level.txt" << 1;
        QTest::newRow("backslashes") << backslashed << "Level.txt" << 2;
        QTest::newRow("other letter case") << file(QStringLiteral("LEVEL.TXT")) << "LEVEL.TXT" << 2;
        QTest::newRow("both") << backslashed.toLower() << "level.txt" << 2;
    }

    void spellings_of_one_file()
    {
        QFETCH(QString, second);
        touch(QStringLiteral("Level.txt"));
        prefs::add_to_recent(file(QStringLiteral("Level.txt")));
        prefs::add_to_recent(second);
#ifdef Q_OS_WIN
        QCOMPARE(recent_keys(), QStringList{QStringLiteral("RecentFile22")});
        const QStringList listed = prefs::get_recent_files();
        QCOMPARE(listed.size(), 1);
        QVERIFY2(!listed[0].contains(QLatin1Char('/')), qPrintable(listed[0]));
        QFETCH(QString, name_as_recorded);
        QVERIFY2(listed[0].endsWith(QLatin1Char('\\') + name_as_recorded), qPrintable(listed[0]));
#else
        QTEST(int(recent_keys().size()), "entries_elsewhere");
        QCOMPARE(prefs::get_recent_files().value(0), file(QStringLiteral("Level.txt")));
#endif
    }

    void values_persist_in_the_store()
    {
        prefs::set_cell_size(40);
        prefs::settings()->sync();
        QSettings reread(_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("editor-size")).toString(), QStringLiteral("40"));
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "test_prefs.moc"
