// The preferences layer over a temporary settings file, and the recent-files list.

#include "prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace ow;

class TestPrefs : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

    QString _file(const QString &name) const { return QDir::cleanPath(_dir.filePath(name)); }
    // The form the recent list stores and returns: with the platform's own separators.
    QString _recorded(const QString &name) const { return QDir::toNativeSeparators(_file(name)); }

    void _touch(const QString &name) const
    {
        QFile f(_file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QStringList _recent_keys() const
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
        QTest::newRow("huge negative real") << QVariant(-1e300) << 20;
        QTest::newRow("below the int range") << QVariant(qint64(-3000000000)) << 20;
        QTest::newRow("not a number") << QVariant(qQNaN()) << 20;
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
        _touch(QStringLiteral("a"));
        _touch(QStringLiteral("b"));
        prefs::add_to_recent(_file(QStringLiteral("a")));
        prefs::add_to_recent(_file(QStringLiteral("b")));
        prefs::add_to_recent(_file(QStringLiteral("a")));
        QCOMPARE(prefs::get_recent_files(),
                 (QStringList{_recorded(QStringLiteral("a")), _recorded(QStringLiteral("b"))}));
        QCOMPARE(_recent_keys(), (QStringList{QStringLiteral("RecentFile22"), QStringLiteral("RecentFile23")}));
    }

    void relative_and_absolute_names_are_one_entry()
    {
        _touch(QStringLiteral("level.txt"));
        const QString saved_cwd = QDir::currentPath();
        QDir::setCurrent(_dir.path());
        prefs::add_to_recent(QStringLiteral("./sub/../level.txt"));
        prefs::add_to_recent(_file(QStringLiteral("level.txt")));
        prefs::add_to_recent(QStringLiteral("level.txt"));
        QDir::setCurrent(saved_cwd);
        QCOMPARE(prefs::get_recent_files(), QStringList{_recorded(QStringLiteral("level.txt"))});
        QCOMPARE(_recent_keys(), QStringList{QStringLiteral("RecentFile23")});
    }

    void clearing_restarts_numbering()
    {
        _touch(QStringLiteral("a"));
        prefs::add_to_recent(_file(QStringLiteral("a")));
        prefs::add_to_recent(_file(QStringLiteral("b")));
        prefs::clear_recent();
        QVERIFY(_recent_keys().isEmpty());
        prefs::add_to_recent(_file(QStringLiteral("a")));
        QCOMPARE(_recent_keys(), QStringList{QStringLiteral("RecentFile21")});
    }

    // "Clear Recent" forgets the files and nothing else the editor keeps.
    void clearing_recent_keeps_the_other_preferences()
    {
        _touch(QStringLiteral("a"));
        prefs::set_cell_size(40);
        prefs::set_chooser_dir(_dir.path());
        prefs::add_to_recent(_file(QStringLiteral("a")));
        prefs::clear_recent();
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(prefs::get_cell_size(), 40);
        QCOMPARE(prefs::get_chooser_dir(), _dir.path());
    }

    void missing_files_hidden_until_they_return()
    {
        _touch(QStringLiteral("a"));
        _touch(QStringLiteral("gone"));
        prefs::add_to_recent(_file(QStringLiteral("gone")));
        prefs::add_to_recent(_file(QStringLiteral("a")));
        QVERIFY(QFile::remove(_file(QStringLiteral("gone"))));
        QCOMPARE(prefs::get_recent_files(), QStringList{_recorded(QStringLiteral("a"))});
        _touch(QStringLiteral("gone"));
        QCOMPARE(prefs::get_recent_files(),
                 (QStringList{_recorded(QStringLiteral("a")), _recorded(QStringLiteral("gone"))}));
    }

    void non_numeric_suffixes()
    {
        _touch(QStringLiteral("a"));
        _touch(QStringLiteral("odd"));
        prefs::set_string(QStringLiteral("RecentFile2x"), _file(QStringLiteral("odd")));
        prefs::set_string(QStringLiteral("RecentFile2"), _file(QStringLiteral("odd")));
        prefs::set_string(QStringLiteral("RecentFile29junk"), _file(QStringLiteral("a")));
        QVERIFY(prefs::get_recent_files().isEmpty());

        prefs::add_to_recent(_file(QStringLiteral("a"))); // removes RecentFile29junk, numbering starts at 1
        QCOMPARE(_recent_keys(),
                 (QStringList{QStringLiteral("RecentFile2"), QStringLiteral("RecentFile21"),
                              QStringLiteral("RecentFile2x")}));
        prefs::add_to_recent(_file(QStringLiteral("odd"))); // removes both odd keys
        QCOMPARE(_recent_keys(), (QStringList{QStringLiteral("RecentFile21"), QStringLiteral("RecentFile22")}));

        prefs::set_string(QStringLiteral("RecentFile2zz"), _file(QStringLiteral("a")));
        prefs::clear_recent();
        QVERIFY(_recent_keys().isEmpty());
    }

    // Windows file names ignore letter case and take either separator, so there
    // every spelling of one file is one entry, listed as last recorded but with
    // backslashes; elsewhere each spelling names a file of its own.
    void spellings_of_one_file_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("name_as_recorded");
        QTest::addColumn<int>("entries_elsewhere");
        const QString path = _file(QStringLiteral("Level.txt"));
        QString backslashed = path;
        backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QTest::newRow("same spelling") << path << "Level.txt" << 1;
        QTest::newRow("backslashes") << backslashed << "Level.txt" << 2;
        QTest::newRow("other letter case") << _file(QStringLiteral("LEVEL.TXT")) << "LEVEL.TXT" << 2;
        QTest::newRow("both") << backslashed.toLower() << "level.txt" << 2;
    }

    void spellings_of_one_file()
    {
        QFETCH(QString, second);
        _touch(QStringLiteral("Level.txt"));
        prefs::add_to_recent(_file(QStringLiteral("Level.txt")));
        prefs::add_to_recent(second);
#ifdef Q_OS_WIN
        QCOMPARE(_recent_keys(), QStringList{QStringLiteral("RecentFile22")});
        const QStringList listed = prefs::get_recent_files();
        QCOMPARE(listed.size(), 1);
        QVERIFY2(!listed[0].contains(QLatin1Char('/')), qPrintable(listed[0]));
        QFETCH(QString, name_as_recorded);
        QVERIFY2(listed[0].endsWith(QLatin1Char('\\') + name_as_recorded), qPrintable(listed[0]));
#else
        QTEST(int(_recent_keys().size()), "entries_elsewhere");
        QCOMPARE(prefs::get_recent_files().value(0), _file(QStringLiteral("Level.txt")));
#endif
    }

    // Planted keys and what the store holds after recording one more file,
    // both as key=name pairs, names of files in the test folder.
    void recent_numbers_never_overflow_data()
    {
        QTest::addColumn<QStringList>("planted");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("stored");
        const QString largest = QStringLiteral("RecentFile29223372036854775807");
        QTest::newRow("largest number in use")
            << QStringList{largest + QStringLiteral("=a"), QStringLiteral("RecentFile23=b")} << QStringLiteral("c")
            << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}
            << QStringList{QStringLiteral("RecentFile21=b"), QStringLiteral("RecentFile22=a"),
                           QStringLiteral("RecentFile23=c")};
        // Its key is gone, but its number still counts, as any removed key's does.
        QTest::newRow("file under the largest number recorded again")
            << QStringList{largest + QStringLiteral("=a"), QStringLiteral("RecentFile23=b")} << QStringLiteral("a")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QStringList{QStringLiteral("RecentFile21=b"), QStringLiteral("RecentFile22=a")};
        QTest::newRow("zero and negative numbers keep their places")
            << QStringList{largest + QStringLiteral("=a"), QStringLiteral("RecentFile20=b"),
                           QStringLiteral("RecentFile2-4=d")}
            << QStringLiteral("c")
            << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}
            << QStringList{QStringLiteral("RecentFile21=d"), QStringLiteral("RecentFile22=b"),
                           QStringLiteral("RecentFile23=a"), QStringLiteral("RecentFile24=c")};
        // One past the 64-bit range is no number: kept, never listed, no effect on the next one.
        QTest::newRow("beyond 64 bits") << QStringList{QStringLiteral("RecentFile29223372036854775808=a"),
                                                       QStringLiteral("RecentFile23=b")}
                                        << QStringLiteral("c") << QStringList{QStringLiteral("c"), QStringLiteral("b")}
                                        << QStringList{QStringLiteral("RecentFile23=b"),
                                                       QStringLiteral("RecentFile24=c"),
                                                       QStringLiteral("RecentFile29223372036854775808=a")};
    }

    void recent_numbers_never_overflow()
    {
        QFETCH(QStringList, planted);
        QFETCH(QString, recorded);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, stored);
        for (const char *name : {"a", "b", "c", "d"})
            _touch(QString::fromLatin1(name));
        for (const QString &pair : planted)
            prefs::set_string(pair.section(QLatin1Char('='), 0, 0),
                              QDir::toNativeSeparators(_file(pair.section(QLatin1Char('='), 1))));

        prefs::add_to_recent(_file(recorded));
        QStringList listed_files;
        for (const QString &name : listed)
            listed_files << QDir::toNativeSeparators(_file(name)); // Windows lists backslashes
        QCOMPARE(prefs::get_recent_files(), listed_files);
        QStringList stored_pairs;
        for (const QString &key : _recent_keys())
            stored_pairs << key + QLatin1Char('=') + QFileInfo(prefs::get_string(key)).fileName();
        QCOMPARE(stored_pairs, stored);
    }

    // Two editors over one settings store, each with its own copy of it in
    // memory: A records a, B (another process) records b, A records c.
    // Every file stays listed, in the order recorded.
    void two_editors_keep_each_others_recent_files()
    {
#ifdef Q_OS_UNIX
        for (const char *name : {"a", "b", "c"})
            _touch(QString::fromLatin1(name));
        prefs::add_to_recent(_file(QStringLiteral("a")));
        const pid_t editor_b = ::fork();
        if (editor_b == 0) {
            prefs::add_to_recent(_file(QStringLiteral("b")));
            prefs::close(); // written back, as B's event loop would do soon
            ::_exit(0);
        }
        QVERIFY(editor_b > 0);
        int status = 0;
        QCOMPARE(::waitpid(editor_b, &status, 0), editor_b);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        prefs::add_to_recent(_file(QStringLiteral("c")));
        QCOMPARE(prefs::get_recent_files(),
                 (QStringList{_recorded(QStringLiteral("c")), _recorded(QStringLiteral("b")),
                              _recorded(QStringLiteral("a"))}));
        QCOMPARE(_recent_keys(),
                 (QStringList{QStringLiteral("RecentFile21"), QStringLiteral("RecentFile22"),
                              QStringLiteral("RecentFile23")}));
#else
        QSKIP("starts the second editor with fork()");
#endif
    }

    // The editor's own store is the one earlier versions wrote, so a user's
    // preferences carry over. Only read: nothing is written to it.
    void user_store_is_the_editors_own()
    {
        prefs::init();
        const QSettings *store = prefs::settings();
        QVERIFY(store);
        QCOMPARE(store->organizationName(), QStringLiteral("Harrowmere"));
        QCOMPARE(store->applicationName(), QStringLiteral("RAZirava"));
        QCOMPARE(store->format(), QSettings::NativeFormat);
        QCOMPARE(store->scope(), QSettings::UserScope);
        prefs::close();
    }

    void closing_writes_back_and_forgets_the_store()
    {
        _touch(QStringLiteral("a"));
        prefs::set_cell_size(40);
        prefs::close();
        QCOMPARE(prefs::get_cell_size(), 20);
        prefs::add_to_recent(_file(QStringLiteral("a")));
        QVERIFY(prefs::get_keys().isEmpty());
        QSettings reread(_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("editor-size")).toString(), QStringLiteral("40"));
        QCOMPARE(reread.allKeys(), QStringList{QStringLiteral("editor-size")});
    }

    // Closed while the folder still exists, so nothing recreates it at exit.
    void cleanupTestCase()
    {
        prefs::close();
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
