// razirava-levels git-setup and the user's own attributes file, with real
// git: --global writes the file git reads (wherever core.attributesFile is
// set, through a dotfile manager's links) or refuses, and the report reads
// that same file.

#include "git_test_case.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString SETUP = QStringLiteral("git-setup");
const QByteArray OUR_LINE = "levels/*.txt merge=razirava diff=razirava -whitespace\n";

// Sets (or, for a null value, unsets) an environment variable for as long as it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *_name;
    QByteArray _old;
    bool _had;
};

} // namespace

class TestLevelsGitSetupUser : public GitTestCase
{
    Q_OBJECT
private:
    // What git says the merge attribute of levels/07.txt is, in the test's repository.
    QByteArray _merge_attribute() const
    {
        return repo()
            .git({QStringLiteral("check-attr"), QStringLiteral("merge"), QStringLiteral("--"),
                  QStringLiteral("levels/07.txt")})
            .out;
    }
    bool _git_config(const QStringList &arguments) const
    {
        return repo().git(QStringList{QStringLiteral("config")} + arguments).status == 0;
    }
    QString _outside() const
    {
        const QString outside = repo().home_path(QStringLiteral("no repository"));
        return QDir().mkpath(outside) ? outside : QString();
    }

private Q_SLOTS:

#ifdef Q_OS_UNIX
    void through_a_link_data()
    {
        QTest::addColumn<QString>("link");        // what ~/.config/git/attributes is a link to (HOME: the home)
        QTest::addColumn<QByteArray>("existing"); // in the file at its end; null for none yet
        QTest::newRow("into a dotfiles folder")
            << QStringLiteral("HOME/dotfiles/git/attributes") << QByteArray("*.png binary\n");
        QTest::newRow("a relative link, as stow makes")
            << QStringLiteral("../../dotfiles/git/attributes") << QByteArray("*.png binary\n");
        QTest::newRow("a link to a link") << QStringLiteral("../../dotfiles/git/link") << QByteArray("*.png binary\n");
        QTest::newRow("to a file not made yet") << QStringLiteral("../../dotfiles/git/attributes") << QByteArray();
    }

    // A dotfile manager's link: the pattern goes into the file it leads to,
    // the link stays, git reads the line, and the report reads it too.
    void through_a_link()
    {
        QFETCH(QString, link);
        QFETCH(QByteArray, existing);
        const QString home = repo().home();
        link.replace(QStringLiteral("HOME"), home);
        const QString dotfiles = home + QStringLiteral("/dotfiles/git");
        const QString file = dotfiles + QStringLiteral("/attributes");
        const QString name = home + QStringLiteral("/.config/git/attributes");
        QVERIFY(QDir().mkpath(dotfiles) && QDir().mkpath(QFileInfo(name).path()));
        if (link.endsWith(QStringLiteral("/link")))
            QVERIFY(QFile::link(QStringLiteral("attributes"), dotfiles + QStringLiteral("/link")));
        if (!existing.isNull())
            QVERIFY(write_file(file, existing));
        QVERIFY(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(name).constData()) == 0);

        const ToolRun run =
            repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")}, _outside());
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QFile::encodeName(name) + ": added: " + OUR_LINE), run.out);
        QCOMPARE(read_file(file), existing + OUR_LINE);
        char kept[4096] = {};
        QCOMPARE(QByteArray(kept, qsizetype(::readlink(QFile::encodeName(name).constData(), kept, sizeof kept - 1))),
                 QFile::encodeName(link));
        for (const QString &folder : {dotfiles, QFileInfo(name).path()})
            QCOMPARE(QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::AllEntries | QDir::Hidden),
                     QStringList());
        QCOMPARE(_merge_attribute(), QByteArray("levels/07.txt: merge: razirava\n"));

        // Again: already there; and the report of a repository reads the file.
        const ToolRun again = repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")});
        QVERIFY2(again.out.contains(QFile::encodeName(name) + ": already there: " + OUR_LINE), again.out);
        QVERIFY(repo().commit(QStringLiteral("levels/01.txt"), sound_level(), QStringLiteral("a level")));
        const ToolRun report = repo().tool({SETUP});
        QCOMPARE(report.err, QByteArray());
        QCOMPARE(report.status, 0);
        QVERIFY2(report.out.startsWith("merge driver 'razirava': configured: "), report.out);
    }
#endif

    void writes_the_file_git_reads_data()
    {
        QTest::addColumn<QByteArray>("system");  // the system config's text, or null for none
        QTest::addColumn<QByteArray>("global");  // ~/.gitconfig's
        QTest::addColumn<QByteArray>("include"); // ~/dotfiles/gitconfig's, which ~/.gitconfig may include
        QTest::addColumn<QString>("expected");   // the file the pattern goes to, from the home
        QTest::newRow("set in a file ~/.gitconfig includes")
            << QByteArray() << QByteArray("[include]\n\tpath = ~/dotfiles/gitconfig\n")
            << QByteArray("[core]\n\tattributesFile = ~/dotfiles/attributes\n") << "dotfiles/attributes";
        QTest::newRow("set in the system config") << QByteArray("[core]\n\tattributesFile = HOME/system attributes\n")
                                                  << QByteArray() << QByteArray() << "system attributes";
        QTest::newRow("the system's, then the user's own")
            << QByteArray("[core]\n\tattributesFile = HOME/system attributes\n")
            << QByteArray("[core]\n\tattributesFile = ~/mine\n") << QByteArray() << "mine";
        QTest::newRow("the user's own, then an include's")
            << QByteArray() << QByteArray("[core]\n\tattributesFile = ~/mine\n[include]\n\tpath = dotfiles/gitconfig\n")
            << QByteArray("[core]\n\tattributesFile = ~/dotfiles/attributes\n") << "dotfiles/attributes";
    }

    // Wherever core.attributesFile is set for every repository, --global
    // writes the file git then reads.
    void writes_the_file_git_reads()
    {
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, global);
        QFETCH(QByteArray, include);
        QFETCH(QString, expected);
        const QByteArray home = QFile::encodeName(repo().home());
        const QString system_file = repo().home_path(QStringLiteral("etc gitconfig"));
        QVERIFY(system.isNull() || write_file(system_file, QByteArray(system).replace("HOME", home)));
        QVERIFY(global.isNull() || write_file(repo().home_path(QStringLiteral(".gitconfig")), global));
        QVERIFY(QDir().mkpath(repo().home_path(QStringLiteral("dotfiles"))));
        QVERIFY(include.isNull() || write_file(repo().home_path(QStringLiteral("dotfiles/gitconfig")), include));
        const ScopedVariable no_system("GIT_CONFIG_NOSYSTEM", system.isNull() ? QByteArray("1") : QByteArray());
        const ScopedVariable system_config("GIT_CONFIG_SYSTEM",
                                           system.isNull() ? QByteArray() : QFile::encodeName(system_file));

        const ToolRun run =
            repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")}, _outside());
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QString written = repo().home_path(expected);
        QVERIFY2(run.out.contains(QFile::encodeName(written) + ": added: " + OUR_LINE), run.out);
        QCOMPARE(read_file(written), OUR_LINE);
        QVERIFY(!QFileInfo::exists(repo().home_path(QStringLiteral(".config/git/attributes"))));
        QCOMPARE(_merge_attribute(), QByteArray("levels/07.txt: merge: razirava\n"));
    }

    void says_what_an_include_if_reaches_data()
    {
        QTest::addColumn<bool>("in_repository"); // run where the condition holds
        QTest::addColumn<QString>("written");    // from the home
        QTest::addColumn<QByteArray>("note");    // HOME for the home
        QTest::newRow("from elsewhere")
            << false << ".config/git/attributes"
            << QByteArray(
                   "git-setup: note: where includeIf.gitdir:~/repo/.path holds, git reads HOME/work attributes "
                   "instead (core.attributesFile in HOME/dotfiles/work): run 'git-setup --global PATTERN...' in "
                   "a repository there too\n");
        QTest::newRow("from a repository it holds for")
            << true << "work attributes"
            << QByteArray(
                   "git-setup: note: where includeIf.gitdir:~/repo/.path holds, git reads HOME/work attributes, "
                   "and elsewhere another attributes file: run 'git-setup --global PATTERN...' outside those "
                   "repositories too\n");
    }

    // A file ~/.gitconfig includes only for some repositories names another
    // attributes file: --global writes the one git reads where it runs, and
    // says which repositories read another, rather than let them merge
    // levels line by line unsaid.
    void says_what_an_include_if_reaches()
    {
        QFETCH(bool, in_repository);
        QFETCH(QString, written);
        QFETCH(QByteArray, note);
        QVERIFY(QDir().mkpath(repo().home_path(QStringLiteral("dotfiles"))));
        QVERIFY(write_file(repo().home_path(QStringLiteral("dotfiles/work")),
                           "[core]\n\tattributesFile = ~/work attributes\n"));
        QVERIFY(write_file(repo().home_path(QStringLiteral(".gitconfig")),
                           "[includeIf \"gitdir:~/repo/\"]\n\tpath = dotfiles/work\n"));
        const ToolRun run = repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")},
                                        in_repository ? repo().top() : _outside());
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.endsWith(note.replace("HOME", QFile::encodeName(repo().home()))), run.out);
        QCOMPARE(read_file(repo().home_path(written)), OUR_LINE);
    }

    void refuses_a_name_for_no_one_file_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("a relative path")
            << QStringLiteral("attrs/levels")
            << QByteArray(
                   "core.attributesFile is 'attrs/levels' (set in HOME/.gitconfig), a relative path, which git "
                   "takes from the top of whichever work tree it works in: no one file for every repository; set "
                   "it to an absolute path or one that starts with ~/\n");
        QTest::newRow("empty") << QString()
                               << QByteArray(
                                      "core.attributesFile is empty (set in HOME/.gitconfig), so git reads no "
                                      "attributes file of yours; set it to a file, or unset it for the default\n");
    }

    // A name that is no one file for every repository: refused, with why,
    // before anything is written; the drivers alone are still registered.
    void refuses_a_name_for_no_one_file()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, why);
        QVERIFY(_git_config({QStringLiteral("--global"), QStringLiteral("core.attributesFile"), value}));
        const QByteArray config = read_file(repo().home_path(QStringLiteral(".gitconfig")));
        const QString outside = _outside();
        const ToolRun run = repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")}, outside);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "razirava-levels: git-setup: " + why.replace("HOME", QFile::encodeName(repo().home())));
        QCOMPARE(run.status, 2);
        QCOMPARE(read_file(repo().home_path(QStringLiteral(".gitconfig"))), config);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo::exists(repo().home_path(QStringLiteral(".config/git/attributes"))));
        QCOMPARE(repo().tool({SETUP, QStringLiteral("--global")}, outside).status, 0);
    }

    // A config file git cannot read: git's complaint is the error, before
    // anything is written (not the default attributes file either).
    void unreadable_config_writes_nothing()
    {
        const QByteArray config = "[core\n\tbroken\n";
        QVERIFY(write_file(repo().home_path(QStringLiteral(".gitconfig")), config));
        const QString outside = _outside();
        const ToolRun run = repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")}, outside);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("razirava-levels: git-setup: git: "), run.err);
        QVERIFY2(run.err.contains(QFile::encodeName(repo().home_path(QStringLiteral(".gitconfig")))), run.err);
        QCOMPARE(run.status, 2);
        QCOMPARE(read_file(repo().home_path(QStringLiteral(".gitconfig"))), config);
        QVERIFY(!QFileInfo::exists(repo().home_path(QStringLiteral(".config/git/attributes"))));
    }

    // In a repository, a relative core.attributesFile is a file at the top
    // of its work tree, wherever the report runs from.
    void report_reads_the_file_git_reads_here()
    {
        QCOMPARE(repo().tool({SETUP, QStringLiteral("levels/*.txt")}).status, 0);
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"),
                              read_file(repo().path(QStringLiteral(".gitattributes"))), QStringLiteral("attributes")));
        QVERIFY(_git_config({QStringLiteral("core.attributesFile"), QStringLiteral("my attributes")}));
        QVERIFY(repo().commit(QStringLiteral("my attributes"), "*.lvl merge=other\n", QStringLiteral("mine")));
        const QString folder = repo().path(QStringLiteral("levels"));
        QVERIFY(QDir().mkpath(folder));
        const ToolRun run = repo().tool({SETUP}, folder);
        QVERIFY2(run.out.startsWith("merge driver 'other': not configured (merge.other.driver is not set)\n"), run.out);
        QCOMPARE(run.err, QByteArray("razirava-levels: git-setup: not configured: merge driver 'other'\n"));
        QCOMPARE(run.status, 1);
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupUser)
#include "test_levels_git_setup_user.moc"
#include "moc_git_test_case.cpp"
