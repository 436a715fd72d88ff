// razirava-levels resolve and check on levels git holds as unmerged, with
// the real programs in a repository of the test's own: a conflict is found
// again from git's index whatever the work tree holds, only git's markers
// are ever written over, and resolve works in git's work tree on the files
// git names, byte for byte. Git's config comes from the test's home alone.

#include "git_test_case.h"

#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

const QByteArray BASE = sound_level();

// `level` with the given cells changed.
constexpr auto _with = &with_cells;

constexpr auto _crlf = &crlf_lines;

// Ours and theirs changed one row in different cells: git's line merge
// conflicts, the cell merge is clean.
const QByteArray OURS = _with(BASE, {{3, 5, '*'}});
const QByteArray THEIRS = _with(BASE, {{20, 5, '|'}});
const QByteArray MERGED = _with(BASE, {{3, 5, '*'}, {20, 5, '|'}});

const QByteArray CONFLICT_LINE =
    ":6:4: error: (3, 5) was changed on both sides: empty in the base, ladder in ours, "
    "brick in theirs; the merge keeps ours [merge-conflict]\n";

} // namespace

class TestLevelsResolve : public GitTestCase
{
    Q_OBJECT
private:
    // A shell line in the repository, for names a QString cannot carry.
    ToolRun _sh(const QString &script)
    {
        return run_program(QStringLiteral("sh"), {QStringLiteral("-c"), script}, repo().top());
    }
    // `folder` is one in the repository.
    ToolRun _tool(const QStringList &arguments, const QString &folder = {}, const ProcessSetup &setup = {})
    {
        return repo().tool(arguments, folder.isEmpty() ? QString() : repo().path(folder), setup);
    }
    using Files = GitRepository::Files;
    // git's exit status.
    int _merge(const Files &base, const Files &ours, const Files &theirs)
    {
        return repo().merge_files(base, ours, theirs).status;
    }
    int _merge(const QString &name, const QByteArray &base, const QByteArray &ours, const QByteArray &theirs)
    {
        return _merge({{name, base}}, {{name, ours}}, {{name, theirs}});
    }
    // The merge driver as git-setup registers it, set by hand.
    bool _set_up_driver()
    {
        return repo()
                   .git({QStringLiteral("config"), QStringLiteral("merge.razirava.driver"),
                         QLatin1Char('"') + LEVELS_TOOL_PATH + QStringLiteral("\" merge --git %O %A %B %P")})
                   .status
            == 0
            && repo().write(QStringLiteral(".gitattributes"), "*.txt merge=razirava\n")
            && repo().commit_all(QStringLiteral("attributes"));
    }

private Q_SLOTS:

    void conflict_found_again_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder"); // where the commands run
        QTest::addColumn<QString>("shown");  // the name there
        QTest::addColumn<bool>("crlf");      // core.autocrlf=true

        QTest::newRow("top level") << QStringLiteral("level.txt") << QString() << QStringLiteral("level.txt") << false;
        QTest::newRow("subfolder, spaces, non-ASCII")
            << QStringLiteral("pack one/lé vel.txt") << QStringLiteral("pack one") << QStringLiteral("lé vel.txt")
            << false;
        QTest::newRow("core.autocrlf") << QStringLiteral("level.txt") << QString() << QStringLiteral("level.txt")
                                       << true;
    }

    // The driver merged with a conflict and kept ours; the designer has
    // fixed the cell (and made another edit) since. Until git add, check
    // and resolve list the conflict from git's index; resolve keeps the fix.
    void conflict_found_again()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        QFETCH(bool, crlf);
        if (crlf)
            QCOMPARE(
                repo().git({QStringLiteral("config"), QStringLiteral("core.autocrlf"), QStringLiteral("true")}).status,
                0);
        QVERIFY(_set_up_driver());
        QCOMPARE(_merge(name, BASE, _with(BASE, {{3, 5, '|'}}), _with(BASE, {{3, 5, '*'}, {20, 5, '|'}})), 1);
        const QByteArray in_work_tree =
            crlf ? _crlf(_with(BASE, {{3, 5, '|'}, {20, 5, '|'}})) : _with(BASE, {{3, 5, '|'}, {20, 5, '|'}});
        QCOMPARE(read_file(repo().path(name)), in_work_tree);
        const QByteArray line = shown.toUtf8() + CONFLICT_LINE;

        ToolRun check = _tool({QStringLiteral("check"), shown}, folder);
        QCOMPARE(check.out, line);
        QCOMPARE(check.err, QByteArray("1 file, 1 error, 0 warnings\n"));
        QCOMPARE(check.status, 1);

        QByteArray fixed = _with(BASE, {{3, 5, '*'}, {20, 5, '|'}, {0, 10, '|'}});
        if (crlf)
            fixed = _crlf(fixed);
        QVERIFY(write_file(repo().path(name), fixed));
        const ToolRun resolve = _tool({QStringLiteral("resolve")}, folder);
        QCOMPARE(resolve.out, line + shown.toUtf8()
                     + ": 1 conflict between the versions in git's index; the file has no conflict markers and is "
                       "left as it is: check it, then git add it\n");
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(repo().path(name)), fixed);
        QVERIFY(!repo().unmerged().isEmpty());

        check = _tool({QStringLiteral("check"), QStringLiteral("--quiet"), shown}, folder);
        QCOMPARE(check.out, line);
        QCOMPARE(check.status, 1);
        // A machine format stays a document of its own; the lines go beside it.
        check = _tool({QStringLiteral("check"), QStringLiteral("--quiet"), QStringLiteral("--json"), shown}, folder);
        QCOMPARE(check.out, QByteArray("[\n]\n"));
        QCOMPARE(check.err, line);
        QCOMPARE(check.status, 1);
        QCOMPARE(repo().git({QStringLiteral("add"), QStringLiteral("--"), name}).status, 0);
        check = _tool({QStringLiteral("check"), QStringLiteral("--quiet"), shown}, folder);
        QCOMPARE(check.out, QByteArray());
        QCOMPARE(check.status, 0);
    }

    // Both sides added the level under one name. Git's line merge garbles
    // it with markers, check points at resolve, and resolve leaves ours,
    // every cell where the two versions differ listed as a conflict (with no
    // base, nothing tells which side changed it), unstaged. The driver does
    // the same merge itself, and git keeps the file unmerged.
    void added_on_both_sides_data()
    {
        QTest::addColumn<bool>("driver");
        QTest::newRow("git's line merge") << false;
        QTest::newRow("the merge driver") << true;
    }

    void added_on_both_sides()
    {
        QFETCH(bool, driver);
        if (driver)
            QVERIFY(_set_up_driver());
        const QString name = QStringLiteral("new.txt");
        const QByteArray ours = _with(BASE, {{3, 5, '|'}});
        const QByteArray conflicts =
            "new.txt:6:4: error: (3, 5) differs between the two added versions: ladder in ours, brick in theirs; "
            "the merge keeps ours [merge-conflict]\n"
            "new.txt:6:21: error: (20, 5) differs between the two added versions: empty in ours, ladder in "
            "theirs; the merge keeps ours [merge-conflict]\n";
        QVERIFY(repo().write(QStringLiteral("other.txt"), BASE) && repo().commit_all(QStringLiteral("start")));
        QCOMPARE(_merge({}, {{name, ours}}, {{name, _with(BASE, {{3, 5, '*'}, {20, 5, '|'}})}}), 1);
        ToolRun check = _tool({QStringLiteral("check"), QStringLiteral("--quiet"), name});
        if (driver) {
            QCOMPARE(read_file(repo().path(name)), ours);
            QCOMPARE(check.out, conflicts);
        } else {
            QVERIFY2(check.out.contains("run 'razirava-levels resolve' to finish it [conflict-marker]\n"), check.out);
        }

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.out,
                 conflicts
                     + (driver ? QByteArray("new.txt: 2 conflicts between the versions in git's index; the file has "
                                            "no conflict markers and is left as it is: check it, then git add it\n")
                               : QByteArray("new.txt: both sides added it; 2 cells differ between the two versions "
                                            "(ours kept there); not staged: check it, then git add it\n")));
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(repo().path(name)), ours);
        QVERIFY(repo().unmerged().endsWith("\tnew.txt\n"));
        check = _tool({QStringLiteral("check"), QStringLiteral("--quiet"), name});
        QCOMPARE(check.out, conflicts);
        QCOMPARE(check.status, 1);
    }

    void check_asks_git_once_data()
    {
        QTest::addColumn<bool>("in_work_tree");
        QTest::newRow("outside a work tree") << false;
        QTest::newRow("in a work tree") << true;
    }

    // Check asks git once for all its files, and not at all where no work
    // tree can be: a git on PATH that logs each call tells.
    void check_asks_git_once()
    {
        QFETCH(bool, in_work_tree);
        const QString folder = in_work_tree ? repo().top() : repo().home_path(QStringLiteral("pack"));
        for (QDir up(folder); up.cdUp();)
            if (!in_work_tree && QFileInfo::exists(up.filePath(QStringLiteral(".git"))))
                QSKIP("the temporary folder is in a git work tree");
        const QString bin = repo().home_path(QStringLiteral("bin"));
        const QString log = repo().home_path(QStringLiteral("git.log"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(folder));
        QVERIFY(write_file(bin + QStringLiteral("/git"),
                           "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(log) + "'\nexec '"
                               + QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("git")))
                               + "' \"$@\"\n"));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/git"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(write_file(folder + QStringLiteral("/a.txt"), BASE)
                && write_file(folder + QStringLiteral("/b.txt"), BASE));
        const ToolRun check = run_levels_tool(
            {QStringLiteral("check"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}, folder,
            [&](QProcess &process) {
                QProcessEnvironment env = process.processEnvironment();
                env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
                process.setProcessEnvironment(env);
            });
        QCOMPARE(check.out, QByteArray());
        QCOMPARE(check.err, QByteArray("2 files, 0 errors, 0 warnings\n"));
        QCOMPARE(check.status, 0);
        QCOMPARE(read_file(log).count('\n'), in_work_tree ? 1 : 0);
    }

    // GIT_DIR and GIT_WORK_TREE name a repository elsewhere: the files
    // resolved and staged are those of that work tree.
    void works_in_gits_work_tree()
    {
        QCOMPARE(_merge(QStringLiteral("level.txt"), BASE, OURS, THEIRS), 1);
        const QString elsewhere = repo().home_path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const ToolRun resolve = run_levels_tool({QStringLiteral("resolve")}, elsewhere, [&](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("GIT_DIR"), repo().path(QStringLiteral(".git")));
            env.insert(QStringLiteral("GIT_WORK_TREE"), repo().top());
            process.setProcessEnvironment(env);
        });
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out,
                 QFile::encodeName(repo().path(QStringLiteral("level.txt"))) + ": merged cell by cell and staged\n");
        QCOMPARE(resolve.status, 0);
        QCOMPARE(read_file(repo().path(QStringLiteral("level.txt"))), MERGED);
        QCOMPARE(repo().unmerged(), QByteArray());
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The PATHs are one pathspec: an exclusion among them excludes.
    void paths_are_one_pathspec()
    {
        const QStringList names{QStringLiteral("levels/a.txt"), QStringLiteral("levels/hand.txt"),
                                QStringLiteral("other.txt")};
        Files base, ours, theirs;
        for (const QString &name : names) {
            base.append({name, BASE});
            ours.append({name, OURS});
            theirs.append({name, THEIRS});
        }
        QCOMPARE(_merge(base, ours, theirs), 1);
        const QByteArray markers = read_file(repo().path(names[1]));
        const ToolRun resolve =
            _tool({QStringLiteral("resolve"), QStringLiteral("levels"), QStringLiteral(":!") + names[1]});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/a.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QCOMPARE(read_file(repo().path(names[1])), markers);
        QCOMPARE(read_file(repo().path(names[2])), markers);
        const QByteArray unmerged = repo().unmerged();
        QVERIFY(unmerged.contains("\tlevels/hand.txt\n") && unmerged.contains("\tother.txt\n"));
        QVERIFY(!unmerged.contains("a.txt"));
    }

    // A PATH git refuses as a pathspec (a typo in its magic) is an error in
    // git's words, nothing resolved: never a quiet success that looks as if
    // there were nothing to finish.
    void pathspec_git_refuses()
    {
        QCOMPARE(_merge(QStringLiteral("level.txt"), BASE, OURS, THEIRS), 1);
        const QByteArray markers = read_file(repo().path(QStringLiteral("level.txt")));
        const ToolRun resolve = _tool({QStringLiteral("resolve"), QStringLiteral(":(tpo)level.txt")});
        QCOMPARE(resolve.out, QByteArray());
        QVERIFY2(resolve.err.startsWith("razirava-levels: resolve: git: ") && resolve.err.contains("tpo")
                     && resolve.err.count('\n') == 1 && resolve.err.endsWith('\n'),
                 resolve.err.constData());
        QCOMPARE(resolve.status, 2);
        QCOMPARE(read_file(repo().path(QStringLiteral("level.txt"))), markers);
        QVERIFY(repo().unmerged().endsWith("\tlevel.txt\n"));
    }

#ifdef Q_OS_UNIX
    // A merged level that cannot be written (a file-size limit below its
    // size, its signal ignored, as some CI runners start jobs) is trouble
    // in the system's words; git's markers stay and nothing is staged.
    void merged_level_that_cannot_be_written()
    {
        QCOMPARE(_merge(QStringLiteral("level.txt"), BASE, OURS, THEIRS), 1);
        const QByteArray markers = read_file(repo().path(QStringLiteral("level.txt")));
        const ToolRun resolve = _tool({QStringLiteral("resolve")}, {}, [](QProcess &process) {
            process.setChildProcessModifier([] {
                const struct rlimit limit = {100, 100};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN);
            });
        });
        QCOMPARE(resolve.out, QByteArray());
        QVERIFY2(resolve.err.startsWith("razirava-levels: resolve: level.txt: could not be written: ")
                     && resolve.err.count('\n') == 1,
                 resolve.err.constData());
        QCOMPARE(resolve.status, 2);
        QCOMPARE(read_file(repo().path(QStringLiteral("level.txt"))), markers);
        QVERIFY(repo().unmerged().endsWith("\tlevel.txt\n"));
    }

    // A conflicted level that is a link in the work tree is refused: nothing
    // is written through it, nothing staged.
    void refuses_a_link()
    {
        QCOMPARE(_merge(QStringLiteral("level.txt"), BASE, OURS, THEIRS), 1);
        const QString outside = repo().home_path(QStringLiteral("outside.txt"));
        const QByteArray markers = read_file(repo().path(QStringLiteral("level.txt")));
        QVERIFY(write_file(outside, markers));
        QVERIFY(QFile::remove(repo().path(QStringLiteral("level.txt"))));
        QVERIFY(QFile::link(outside, repo().path(QStringLiteral("level.txt"))));
        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err,
                 QByteArray("razirava-levels: resolve: level.txt: it is a symbolic link, not a regular "
                            "file in the work tree; left as it is\n"));
        QCOMPARE(resolve.status, 2);
        QCOMPARE(read_file(outside), markers);
        QVERIFY(QFileInfo(repo().path(QStringLiteral("level.txt"))).isSymLink());
        QVERIFY(repo().unmerged().endsWith("\tlevel.txt\n"));
    }

    // A name that is not UTF-8 reaches the file and git byte for byte: the
    // merged level is staged under it, and no other file appears.
    void name_that_is_not_utf8()
    {
        const char *const name = "$(printf 'caf\\351.txt')";
        QVERIFY(write_file(repo().path(QStringLiteral("base")), BASE)
                && write_file(repo().path(QStringLiteral("ours")), OURS)
                && write_file(repo().path(QStringLiteral("theirs")), THEIRS));
        const QString put = QStringLiteral("cp %1 \"%2\" && git add -A -- \"%2\" && git commit -qm %1");
        QCOMPARE(_sh(QStringLiteral("printf 'base\\nours\\ntheirs\\n' > .gitignore && git add .gitignore && ")
                     + put.arg(QStringLiteral("base"), QLatin1String(name)))
                     .status,
                 0);
        QVERIFY(repo().switch_to(QStringLiteral("theirs"), true));
        QCOMPARE(_sh(put.arg(QStringLiteral("theirs"), QLatin1String(name))).status, 0);
        QVERIFY(repo().switch_to(QStringLiteral("main")));
        QCOMPARE(_sh(put.arg(QStringLiteral("ours"), QLatin1String(name))).status, 0);
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs")}).status, 1);

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("caf\xe9.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QCOMPARE(_sh(QStringLiteral("cat \"%1\"").arg(QLatin1String(name))).out, MERGED);
        QCOMPARE(repo().git({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z")}).out,
                 QByteArray("M  caf\xe9.txt", 11) + '\0');
    }

    void markers_with_a_name_that_is_not_utf8_data()
    {
        QTest::addColumn<bool>("crlf");
        QTest::newRow("LF") << false;
        QTest::newRow("CR LF") << true;
    }

    // Their side renamed the level to a name that is not UTF-8: git writes
    // that name after its markers, so the file is no UTF-8 text, and still
    // git's line merge to be finished.
    void markers_with_a_name_that_is_not_utf8()
    {
        QFETCH(bool, crlf);
        const auto lines = [crlf](const QByteArray &text) { return crlf ? _crlf(text) : text; };
        QVERIFY(write_file(repo().path(QStringLiteral("base")), lines(BASE))
                && write_file(repo().path(QStringLiteral("ours")), lines(OURS))
                && write_file(repo().path(QStringLiteral("theirs")), lines(THEIRS)));
        const ToolRun merge = _sh(QStringLiteral(
            "name=$(printf 'caf\\351.txt') && printf 'base\\nours\\ntheirs\\n' > .gitignore && cp base level.txt && "
            "git add -A && git commit -qm base && git checkout -qb theirs && git mv level.txt \"$name\" && "
            "cp theirs \"$name\" && git commit -qam theirs && git checkout -q main && cp ours level.txt && "
            "git commit -qam ours && { git merge -q theirs >/dev/null; test $? = 1; } && grep -c '^>>>>>>> theirs:caf' \"$name\""));
        QCOMPARE(merge.out, QByteArray("1\n"));

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("caf\xe9.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QCOMPARE(_sh(QStringLiteral("cat \"$(printf 'caf\\351.txt')\"")).out, lines(MERGED));
    }

    void keeps_the_files_mode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("executable") << 0755;
        QTest::newRow("owner only") << 0600;
        // Only root can rewrite it; a new file would be 0644.
        if (::geteuid() == 0)
            QTest::newRow("read-only") << 0444;
    }

    void keeps_the_files_mode()
    {
        QFETCH(int, mode);
        QCOMPARE(_merge(QStringLiteral("level.txt"), BASE, OURS, THEIRS), 1);
        const QByteArray name = QFile::encodeName(repo().path(QStringLiteral("level.txt")));
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        QCOMPARE(_tool({QStringLiteral("resolve")}).status, 0);
        QCOMPARE(read_file(repo().path(QStringLiteral("level.txt"))), MERGED);
        struct stat info = {};
        QCOMPARE(::stat(name.constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
    }

    // Standard output that takes nothing (a full disk): the report is lost,
    // and the exit status says so.
    void report_that_cannot_be_written()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QCOMPARE(_merge(QStringLiteral("level.txt"), BASE, OURS, THEIRS), 1);
        const ToolRun resolve = _tool({QStringLiteral("resolve")}, QString(), [](QProcess &process) {
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        });
        QVERIFY2(resolve.err.contains("the report could not be written"), resolve.err);
        QCOMPARE(resolve.status, 2);
    }
#endif

    void left_as_git_left_it_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs"); // null: their side deleted it
        QTest::addColumn<QByteArray>("why");

        // Lines of text, more than a level may be, changed on both sides.
        const QByteArray big = QByteArray("line\n").repeated(220 * 1024);
        QTest::newRow("larger than 1 MiB")
            << QStringLiteral("big.txt") << big << "ours\n" + big << "theirs\n" + big
            << QByteArray("the base version is not a plain level (it is larger than 1 MiB, too large to be a level)");
        QTest::newRow("their side deleted it") << QStringLiteral("level.txt") << BASE << OURS << QByteArray()
                                               << QByteArray("their side deleted it and ours changed it");
        // A base with git's markers (as a criss-cross merge makes it) is
        // told apart only when ours and theirs are levels; with ours no
        // plain level either, the base is still the version named.
        QTest::newRow("a conflicted base, ours no plain level either")
            << QStringLiteral("level.txt") << with_conflict_markers(BASE) << OURS + "# the hard one\n"
            << THEIRS
            << QByteArray(
                   "the base version is not a plain level (line 2, column 1: git merge conflict marker: "
                   "the file is an unfinished merge; run 'razirava-levels resolve' to finish it "
                   "[conflict-marker])");
    }

    void left_as_git_left_it()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, why);
        QCOMPARE(_merge(name, base, ours, theirs), 1);
        const QByteArray before = read_file(repo().path(name));
        const ToolRun resolve = _tool({QStringLiteral("resolve"), name});
        QCOMPARE(resolve.out, name.toUtf8() + ": left as git left it: " + why + '\n');
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(repo().path(name)), before);
        QVERIFY(repo().unmerged().endsWith('\t' + name.toUtf8() + '\n'));
    }
};

QTEST_GUILESS_MAIN(TestLevelsResolve)
#include "test_levels_resolve.moc"
#include "moc_git_test_case.cpp"
