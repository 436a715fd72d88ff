// razirava-levels git-setup with real git: the lines it writes and when it
// refuses to, what it registers (and that git then does the right thing with
// it: criss-cross merges, whitespace, a hostile install path), --global, and
// the report a clone's designer reads.

#include "git_test_case.h"

#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QString SETUP = QStringLiteral("git-setup");

// Wraps the absolute path in single quotes and escapes nothing, so the result matches what the
// tool registers just for a path without ' or %. install_path_is_quoted() works out the escaped
// form for such paths itself.
QString _quoted_program(const QString &program)
{
    return QLatin1Char('\'') + QFileInfo(program).absoluteFilePath() + QLatin1Char('\'');
}

} // namespace

// Each test runs the built razirava-levels program, then asks real git, or reads the bytes on
// disk, to see what came of it. Qt Test calls a slot once per row of the slot with the same name
// plus _data, and the rows count on repo() being a fresh repository: "none yet", for example,
// expects a .gitattributes with one line in it. A QCOMPARE or QVERIFY that fails returns from its
// function at once, so anything to be undone must be undone before the checks.
class TestLevelsGitSetup : public GitTestCase
{
    Q_OBJECT
private:
    // Raw bytes of the repository's own config. Tests of a refusal take them before and after the
    // run, so even a rewrite that git would read the same way shows up.
    QByteArray _config() const { return read_file(repo().path(QStringLiteral(".git/config"))); }
    // Bytes, not text, since the tests tell LF from CR LF and check blanks at a line's end.
    QByteArray _attributes() const { return read_file(repo().path(QStringLiteral(".gitattributes"))); }

private Q_SLOTS:

    void attribute_lines_data()
    {
        // An empty value means no .gitattributes at all, because attribute_lines() writes the file
        // just for a non-empty one.
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QStringList>("patterns");
        // The whole file as it must be afterwards, while "said" need only occur somewhere in the
        // output, which also has lines about the drivers.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("said");

        const QStringList levels{QStringLiteral("levels/*.txt")};
        QTest::newRow("none yet") << QByteArray() << levels
                                  << QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace\n")
                                  << QByteArray(
                                         ".gitattributes: added: levels/*.txt merge=razirava diff=razirava "
                                         "-whitespace\n");
        // The line keeps its place between its neighbours. Place matters in .gitattributes: for
        // one attribute, a later matching line overrides an earlier one.
        QTest::newRow("an old line of ours, upgraded in place")
            << QByteArray("*.png binary\nlevels/*.txt merge=razirava diff=razirava\n# end\n") << levels
            << QByteArray("*.png binary\nlevels/*.txt merge=razirava diff=razirava -whitespace\n# end\n")
            << QByteArray(".gitattributes: upgraded: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // The upgrade adds one word and no line end: a last line that had none still has none.
        QTest::newRow("upgraded in CR LF, without a last line end")
            << QByteArray("*.png binary\r\nlevels/*.txt merge=razirava diff=razirava") << levels
            << QByteArray("*.png binary\r\nlevels/*.txt merge=razirava diff=razirava -whitespace")
            << QByteArray(".gitattributes: upgraded: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // The word goes after the last attribute, not after the blanks an
        // editor left at the line's end.
        QTest::newRow("upgraded before blanks at its end")
            << QByteArray("levels/*.txt merge=razirava diff=razirava \t\n# end \n") << levels
            << QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace \t\n# end \n")
            << QByteArray(".gitattributes: upgraded: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // One line, as a Windows clone writes "* text=auto": the line added
        // ends as that one does.
        QTest::newRow("added after one CR LF line")
            << QByteArray("* text=auto\r\n") << levels
            << QByteArray("* text=auto\r\nlevels/*.txt merge=razirava diff=razirava -whitespace\r\n")
            << QByteArray(".gitattributes: added: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // A full line already in the file is reported and the bytes stay the same, so a set-up can
        // be run again at will.
        QTest::newRow("already there")
            << QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace\n") << levels
            << QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace\n")
            << QByteArray(".gitattributes: already there: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // A line of the user's own for the pattern, without our drivers, is
        // left as it is and ours follows it.
        QTest::newRow("the pattern with other attributes")
            << QByteArray("levels/*.txt text\n") << levels
            << QByteArray("levels/*.txt text\nlevels/*.txt merge=razirava diff=razirava -whitespace\n")
            << QByteArray(".gitattributes: added: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // A commented-out line is no line of ours.
        QTest::newRow("commented out")
            << QByteArray("# levels/*.txt merge=razirava diff=razirava\n") << levels
            << QByteArray(
                   "# levels/*.txt merge=razirava diff=razirava\n"
                   "levels/*.txt merge=razirava diff=razirava -whitespace\n")
            << QByteArray(".gitattributes: added: levels/*.txt merge=razirava diff=razirava -whitespace\n");
        // Git splits an attributes line at blanks, so a pattern with a space has to stand in
        // double quotes. The accent is written as its two UTF-8 bytes, c3 a9, not as an escape.
        // The second copy of the pattern must find the line the first one just added, in the same
        // run.
        QTest::newRow("given twice, with spaces and accents")
            << QByteArray() << QStringList{QStringLiteral("my lévels/*.txt"), QStringLiteral("my lévels/*.txt")}
            << QByteArray("\"my l\xc3\xa9vels/*.txt\" merge=razirava diff=razirava -whitespace\n")
            << QByteArray(
                   ".gitattributes: added: \"my l\xc3\xa9vels/*.txt\" merge=razirava diff=razirava -whitespace\n"
                   ".gitattributes: already there: \"my l\xc3\xa9vels/*.txt\" merge=razirava diff=razirava "
                   "-whitespace\n");
        // Git's limits, not a level's: 1 MiB is far below them.
        const QByteArray comments = QByteArray("# a comment line that is long enough\n").repeated(40000);
        // 40000 lines of 37 bytes make 1,480,000 bytes, above the 1,048,576 of 1 MiB. The new line
        // must land after all of them, with none cut off.
        QTest::newRow("over 1 MiB") << comments << levels
                                    << comments + "levels/*.txt merge=razirava diff=razirava -whitespace\n"
                                    << QByteArray(
                                           ".gitattributes: added: levels/*.txt merge=razirava diff=razirava "
                                           "-whitespace\n");
    }

    // Every line as git reads it, old lines of ours upgraded, nothing twice,
    // and git's own reading of the result.
    void attribute_lines()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QStringList, patterns);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, said);
        if (!existing.isEmpty())
            QVERIFY(repo().write(QStringLiteral(".gitattributes"), existing));
        // A pattern after git-setup makes it write; without one, as report() runs it, it only
        // reports.
        const ToolRun run = repo().tool(QStringList{SETUP} + patterns);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(_attributes(), written);
        QVERIFY2(run.out.contains(said), run.out);
        // No lock file may outlast a successful run.
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral(".gitattributes.lock"))));
        const QString level = QString(patterns[0]).replace(QLatin1Char('*'), QStringLiteral("07"));
        // With core.quotePath left on, git would print the accented name in quotes with octal
        // escapes, and the comparison with the plain UTF-8 name would fail. The "--" parts the
        // attribute names from the file names.
        const ToolRun attribute =
            repo().git({QStringLiteral("-c"), QStringLiteral("core.quotePath=false"), QStringLiteral("check-attr"),
                        QStringLiteral("merge"), QStringLiteral("whitespace"), QStringLiteral("--"), level});
        // "unset" is git's word for an attribute switched off by "-whitespace"; one that no line
        // mentions would read "unspecified".
        QCOMPARE(attribute.out, level.toUtf8() + ": merge: razirava\n" + level.toUtf8() + ": whitespace: unset\n");
        // Again: nothing changes.
        QCOMPARE(repo().tool(QStringList{SETUP} + patterns).status, 0);
        // After an upgrade this also shows that the new line is recognised as complete:
        // -whitespace is not added a second time.
        QCOMPARE(_attributes(), written);
    }

    // What gets registered, and where, from wherever in the work tree it runs.
    void registers_the_drivers_data()
    {
        QTest::addColumn<QString>("folder"); // where it runs, from the top
        QTest::addColumn<bool>("linked");    // in a linked worktree
        QTest::newRow("the top") << QString() << false;
        QTest::newRow("a subfolder with spaces and accents") << QStringLiteral("pack été/world 2") << false;
        // A linked worktree has its own top, and so its own .gitattributes, but shares .git/config
        // with the main one. The two kinds of output therefore go to different places in this row.
        QTest::newRow("a linked worktree") << QString() << true;
    }

    void registers_the_drivers()
    {
        QFETCH(QString, folder);
        QFETCH(bool, linked);
        QString top = repo().top();
        if (linked) {
            // The new worktree's branch starts at HEAD, so there has to be a commit first.
            QVERIFY(repo().commit(QStringLiteral("README.txt"), "pack\n", QStringLiteral("start")));
            // Beside the main work tree rather than in it, so a .gitattributes written to the
            // wrong top would not be found below.
            top = repo().home() + QStringLiteral("/other tree");
            QCOMPARE(repo()
                         .git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), top,
                               QStringLiteral("-b"), QStringLiteral("side")})
                         .status,
                     0);
        }
        const QString here = folder.isEmpty() ? top : top + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(here));
        const ToolRun run = repo().tool({SETUP, QStringLiteral("levels/*.txt")}, here);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(read_file(top + QStringLiteral("/.gitattributes")),
                 QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace\n"));
        // Said only once done, and with how to make a patch.
        QVERIFY2(run.out.endsWith("git-setup: git diff now shows level files cell by cell; to make a patch that git "
                                  "apply can apply, use 'git format-patch' or 'git diff --no-textconv'\n"),
                 run.out);
        const QString program = _quoted_program(LEVELS_TOOL_PATH);
        // Git fills in %O, %A and %B with files holding the base, ours and theirs, %L with the
        // marker size and %P with the path. The "--" before them keeps a name that starts with a
        // dash from being read as an option. "recursive = binary" names git's built-in driver for
        // merging several merge bases with each other; criss_cross_merge_conflicts() shows what
        // depends on it.
        for (const auto &[key, value] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("merge.razirava.driver"),
                  program + QStringLiteral(" merge --git --marker-size %L -- %O %A %B %P")},
                 {QStringLiteral("merge.razirava.recursive"), QStringLiteral("binary")},
                 {QStringLiteral("diff.razirava.textconv"), program + QStringLiteral(" diff --textconv")},
                 {QStringLiteral("diff.razirava.cachetextconv"), QStringLiteral("true")}}) {
            // Asked from the folder the tool ran in, so the worktree row reads the shared config
            // through the linked tree. Git ends the value with a line feed, hence the one added to
            // the expected text.
            const ToolRun config = repo().git({QStringLiteral("config"), QStringLiteral("--local"), key}, here);
            QCOMPARE(QString::fromUtf8(config.out), value + QLatin1Char('\n'));
        }
    }

    void refuses_what_is_no_pattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("message");
        // At the start of an attributes line, [attr] defines a macro, so this text written as a
        // pattern would change what "binary" means and match no file.
        QTest::newRow("a macro") << QStringLiteral("[attr]binary")
                                 << QByteArray(
                                        "razirava-levels: '[attr]binary' would define an attribute macro, not "
                                        "name files; git-setup takes patterns of files, such as "
                                        "'levels/*.txt'\n");
        QTest::newRow("a folder") << QStringLiteral("levels/")
                                  << QByteArray(
                                         "razirava-levels: 'levels/' ends with '/', and such a pattern matches "
                                         "no file in .gitattributes; 'levels/**' names every file under the "
                                         "folder\n");
        // The pattern alone has 7 + 2100 = 2107 characters, past 2048 before any attribute is
        // added. Only the end of the message is given here, which is why the test looks for it
        // anywhere in the error output.
        QTest::newRow("longer than git reads") << QStringLiteral("levels/") + QString(2100, QLatin1Char('a'))
                                               << QByteArray("git ignores an attributes line of 2048 bytes or more\n");
    }

    // Refused with a clear line before anything is written.
    void refuses_what_is_no_pattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QByteArray, message);
        // Taken before the run and compared at the end, to show that no driver was registered
        // either.
        const QByteArray config = _config();
        // The good pattern comes first on purpose. A tool that checked and wrote one pattern at a
        // time would have written *.txt before it reached the bad one, and the missing
        // .gitattributes below shows that this did not happen.
        const ToolRun run = repo().tool({SETUP, QStringLiteral("*.txt"), pattern});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(message) || run.err.contains(message), run.err);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral(".gitattributes"))));
        QCOMPARE(_config(), config);
    }

#ifdef Q_OS_UNIX
    void refuses_attributes_that_are_no_file_data()
    {
        QTest::addColumn<QString>("kind");
        // The start of the reason, not all of it: the test checks what the message begins with, so
        // a row may stop early, as the dangling link does.
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("a link out of the repository")
            << QStringLiteral("link") << QByteArray("it is a symbolic link, which git does not read");
        // The same link as in the row above, with nothing at its other end. Writing through it
        // would create the target, which the test looks for.
        QTest::newRow("a dangling link") << QStringLiteral("dangling") << QByteArray("it is a symbolic link");
        QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray("it is a folder, not a file");
        // Opening a named pipe to read blocks until something opens it to write, so the tool has
        // to find out what it is before it reads.
        QTest::newRow("a named pipe") << QStringLiteral("named pipe") << QByteArray("it is a named pipe");
    }

    // A hostile clone's .gitattributes: exit 2, and nothing written anywhere.
    void refuses_attributes_that_are_no_file()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, why);
        const QString attributes = repo().path(QStringLiteral(".gitattributes"));
        // Lies in the home folder, outside the work tree. Just the "link" row creates it, so in
        // the others its absence is part of what is checked.
        const QString outside = repo().home() + QStringLiteral("/outside.txt");
        if (kind == QStringLiteral("link")) {
            QVERIFY(write_file(outside, "mine\n"));
            QVERIFY(QFile::link(outside, attributes));
        } else if (kind == QStringLiteral("dangling")) {
            QVERIFY(QFile::link(outside, attributes));
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkdir(attributes));
        } else {
            // The kind is handed on as the row spells it, so a new row here needs a word that
            // make_special() knows.
            QVERIFY(make_special(kind, attributes));
        }
        const QByteArray config = _config();
        const ToolRun run = repo().tool({SETUP, QStringLiteral("*.txt")});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("razirava-levels: git-setup: .gitattributes could not be read: " + why), run.err);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(_config(), config);
        // "<unreadable>" is what read_file() gives for a file that is not there. The linked file
        // must keep its content, and for the dangling link nothing may have been created at the
        // target.
        QCOMPARE(read_file(outside), kind == QStringLiteral("link") ? QByteArray("mine\n") : "<unreadable>");
        QVERIFY(!QFileInfo::exists(attributes + QStringLiteral(".lock")));
    }
#endif

    // Runs at once, each with its own pattern: every line lands.
    void concurrent_set_ups_lose_no_line()
    {
        // Held by pointer because a QProcess can be neither copied nor moved, which a growing
        // vector would require. If a check below fails, their destructors end the runs still
        // going.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 10; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setWorkingDirectory(repo().top());
            // start() does not wait for the program to finish, so the ten runs overlap and compete
            // for the same .gitattributes and the same config.
            runs.back()->start(LEVELS_TOOL_PATH, {SETUP, QStringLiteral("pack%1/*.txt").arg(i)});
        }
        for (const auto &run : runs) {
            // Up to two minutes for each run. One that finds another at work still has to end with
            // 0, so it must wait its turn instead of giving up.
            QVERIFY(run->waitForFinished(120000));
            QCOMPARE(run->exitCode(), 0);
        }
        const QByteArray written = _attributes();
        for (int i = 0; i < 10; ++i)
            QVERIFY2(written.contains(
                         QStringLiteral("pack%1/*.txt merge=razirava diff=razirava -whitespace\n").arg(i).toUtf8()),
                     written);
        // Ten line ends, together with the ten lines found above, rule out a line written twice or
        // a stray one between them.
        QCOMPARE(written.count('\n'), 10);
    }

    void install_path_is_quoted_data()
    {
        QTest::addColumn<QString>("folder");
        // Git replaces %P in a driver's command with the path being merged, so a bare %P in the
        // folder's name would turn into another name.
        QTest::newRow("%P and a space") << QStringLiteral("tools %P x");
        // Git runs the driver's command through the shell. The quote in "it's" would end a simple
        // single-quoted string, and the two "touch" commands would then leave a file named pwned.
        QTest::newRow("quotes, $() and backticks") << QStringLiteral("it's \"$(touch pwned)\" `touch pwned`");
        // A line end has to survive being stored in the config and read back. Git also turns %%
        // into %, so each percent sign of the name must be doubled to come out as it was.
        QTest::newRow("a newline and %%") << QStringLiteral("tools\n%%A %L");
    }

    // Installed under a folder whose name git or the shell could take apart,
    // merging a level whose name is a shell command: git hands the driver
    // the names whole, the merge is cell by cell, and nothing runs.
    void install_path_is_quoted()
    {
        QFETCH(QString, folder);
        const QString bin = repo().home() + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(bin));
        const QString copy = bin + QStringLiteral("/razirava-levels");
        // QFile::copy() copies the permissions too, so the copy can be run.
        QVERIFY(QFile::copy(LEVELS_TOOL_PATH, copy));
        // The copy itself does the set-up, because the path registered is that of the program that
        // runs.
        QCOMPARE(run_program(copy, {SETUP, QStringLiteral("*.txt")}, repo().top()).status, 0);
        const QByteArray driver = repo().git({QStringLiteral("config"), QStringLiteral("merge.razirava.driver")}).out;
        // The report has to undo the quoting of its own command to find the program; if it took
        // the path apart wrongly, it would say that the program is not there.
        const ToolRun report = run_program(copy, {SETUP}, repo().top());
        QVERIFY2(report.out.contains("merge driver 'razirava': configured: "), report.out);
        QCOMPARE(report.status, 0);
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), _attributes(), QStringLiteral("attributes")));

        const QString name = QStringLiteral("$(touch pwned).txt");
        // Cells are given as column, row and character, counted from 0. Ours puts a ladder at (20,
        // 5) and theirs a brick at (3, 5), both in the same row: a merge by lines would conflict,
        // so a status of 0 with both cells in place shows that the driver ran.
        const QByteArray base = sound_level();
        const ToolRun git = repo().merge(name, base, with_cells(base, {{20, 5, '|'}}), with_cells(base, {{3, 5, '*'}}));
        // A command taken out of a name would run in the folder of the process that ran it, so the
        // file is looked for in each folder that could be.
        for (const QString &folder_ran_in : {repo().top(), bin, repo().home()})
            QVERIFY2(!QFileInfo::exists(folder_ran_in + QStringLiteral("/pwned")), qPrintable(folder_ran_in));
        QCOMPARE(git.status, 0);
        QCOMPARE(read_file(repo().path(name)), with_cells(base, {{3, 5, '*'}, {20, 5, '|'}}));
        // The expected form, built apart from the tool: each ' becomes '\'' and each % becomes %%.
        // "tools %P x" turns into "tools %%P x", and "it's" into "it'\''s". A line end stays as it
        // is inside the quotes.
        QString quoted = bin;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")).replace(QLatin1Char('%'), QStringLiteral("%%"));
        QCOMPARE(QString::fromUtf8(driver),
                 QLatin1Char('\'') + quoted
                     + QStringLiteral("/razirava-levels' merge --git --marker-size %L -- %O %A %B %P\n"));
    }

    // Two merge bases that settled one cell differently: git merges them
    // first; that inner merge must not decide the cell for the real one.
    void criss_cross_merge_conflicts()
    {
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), _attributes(), QStringLiteral("attributes")));
        const QString level = QStringLiteral("level.txt");
        const QByteArray base = sound_level();
        QVERIFY(repo().commit(level, base, QStringLiteral("base")));
        QVERIFY(repo().switch_to(QStringLiteral("b"), true));
        // First side of the criss-cross: a brick at (3, 5), where the base is empty.
        QVERIFY(repo().commit(level, with_cells(base, {{3, 5, '*'}}), QStringLiteral("b: brick")));
        // The tags hold on to these first commits while the branches move on. The merges below
        // need them: by the time b merges, main already contains b1, and merging main itself would
        // not leave two merge bases.
        QVERIFY(repo().git({QStringLiteral("tag"), QStringLiteral("b1")}).status == 0);
        QVERIFY(repo().switch_to(QStringLiteral("main")));
        QVERIFY(repo().commit(level, with_cells(base, {{3, 5, '|'}}), QStringLiteral("main: ladder")));
        QVERIFY(repo().git({QStringLiteral("tag"), QStringLiteral("a1")}).status == 0);
        // Each side takes the other in, keeping its own cell.
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("b1")}).status, 1);
        // Committed while the merge is still open, so this commit concludes it and has both sides
        // as parents.
        QVERIFY(repo().commit(level, with_cells(base, {{3, 5, '|'}}), QStringLiteral("main keeps the ladder")));
        QVERIFY(repo().switch_to(QStringLiteral("b")));
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("a1")}).status, 1);
        QVERIFY(repo().commit(level, with_cells(base, {{3, 5, '*'}}), QStringLiteral("b keeps the brick")));
        QVERIFY(repo().switch_to(QStringLiteral("main")));
        // Checks the set-up of the test itself: with a single merge base git would merge no bases
        // with each other, and the test would pass without trying anything.
        QCOMPARE(repo()
                     .git({QStringLiteral("merge-base"), QStringLiteral("--all"), QStringLiteral("main"),
                           QStringLiteral("b")})
                     .out.count('\n'),
                 2);

        // Git first merges the two bases, a1 and b1, into one. If that inner merge settled on the
        // ladder, main would seem unchanged and the brick would win without a word; settled on the
        // brick, the ladder would. With "binary" git takes the older common version there, an
        // empty cell, and the real merge sees two different changes.
        const ToolRun git = repo().git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("b")});
        QCOMPARE(git.status, 1);
        QVERIFY2(git.out.contains("CONFLICT (content): Merge conflict in level.txt"), git.out);
        QVERIFY2(git.err.contains("level.txt:6:4: error: (3, 5) was changed on both sides: empty in the base, ladder "
                                  "in ours, brick in theirs; the merge keeps ours [merge-conflict]\n"),
                 git.err);
        QVERIFY(repo().unmerged().endsWith("\tlevel.txt\n"));
    }

    // A level edit leaves empty cells at a row's end: git's whitespace
    // checks pass, and a patch applied with --whitespace=fix keeps them.
    void whitespace_checks_leave_levels_alone()
    {
        // The .gitattributes stays uncommitted in this test; git diff and git apply read it from
        // the work tree.
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        const QString level = QStringLiteral("level.txt");
        const QByteArray base = sound_level();
        QVERIFY(repo().commit(level, base, QStringLiteral("base")));
        // The blank at (27, 1) leaves that row ending in a space, which git's checks report unless
        // the whitespace attribute is unset. The ladder is a plain change beside it.
        const QByteArray edited = with_cells(base, {{3, 5, '|'}, {27, 1, ' '}});
        QVERIFY(repo().write(level, edited));
        // With --check, git diff exits with a status other than 0 when it finds a whitespace
        // error.
        const ToolRun check = repo().git({QStringLiteral("diff"), QStringLiteral("--check")});
        QVERIFY2(check.status == 0, check.out);
        // Without --no-textconv the output would compare the texts made for reading, and git apply
        // could not apply that to the file.
        const ToolRun patch = repo().git({QStringLiteral("diff"), QStringLiteral("--no-textconv")});
        QVERIFY(patch.out.contains("@@"));
        QVERIFY(write_file(repo().home() + QStringLiteral("/fix.patch"), patch.out));
        // Puts the base version back, since the patch can only be applied to the text it was made
        // from.
        QCOMPARE(repo().git({QStringLiteral("checkout"), QStringLiteral("--"), level}).status, 0);
        // --whitespace=fix strips blanks at the end of added lines. With the attribute unset it
        // must leave the row's last space, or the edited level would come back one cell short.
        const ToolRun apply = repo().git({QStringLiteral("apply"), QStringLiteral("--whitespace=fix"),
                                          repo().home() + QStringLiteral("/fix.patch")});
        QCOMPARE(apply.status, 0);
        QCOMPARE(read_file(repo().path(level)), edited);
    }

    void work_tree_named_as_the_system_names_it_data()
    {
        // Pasted into the script without further quoting, so a row must bring its own quotes.
        QTest::addColumn<QString>("folder"); // as the shell spells it
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // each line after the home folder
        // The last two lines come from listing the parent folder. Had the tool trimmed the name, a
        // second folder, "pack" without the blank, would be listed there.
        QTest::newRow("a blank at its end")
            << QStringLiteral("'pack '")
            << QByteArray("set up: 0\nreport: 0\nlevels/*.txt merge=razirava diff=razirava -whitespace\npack \nrepo\n")
            << QByteArray();
        // The byte e9 is an accented e in Latin-1 but no UTF-8 when followed by a space or a line
        // end. The rows write it as octal 351 for printf, which is the same number, 233.
        const QByteArray refused =
            "/caf\xe9 is named in bytes that are not UTF-8, so git-setup cannot name its "
            "files; rename the folder\n";
        QTest::newRow("a byte that is no UTF-8") << QStringLiteral("\"$(printf 'caf\\351')\"")
                                                 << QByteArray("set up: 2\nreport: 2\ncaf\xe9\nrepo\n") << refused;
    }

    // The work tree's files are named from its top as git gives it, byte
    // for byte: a set-up there, or none, but never a .gitattributes made in
    // a new folder of a name like it.
    void work_tree_named_as_the_system_names_it()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // The first argument after the script becomes $0, so the tool's path needs no quoting of
        // its own. Standard output of both runs is dropped and the exit status printed in its
        // place, while their error output passes through. Exit 9 marks a folder that could not be
        // made. The last command lists the home folder, hidden names included, so nothing but
        // "repo" may be there beforehand.
        const QString script = QStringLiteral(
                                   "mkdir -- %1 && cd %1 && git init -q || exit 9\n"
                                   "\"$0\" git-setup 'levels/*.txt' >/dev/null; echo \"set up: $?\"\n"
                                   "\"$0\" git-setup >/dev/null; echo \"report: $?\"\n"
                                   "cat .gitattributes 2>/dev/null; cd .. && ls -A\n")
                                   .arg(folder);
        const ToolRun run =
            run_program(QStringLiteral("sh"), {QStringLiteral("-c"), script, LEVELS_TOOL_PATH}, repo().home());
        QCOMPARE(run.out, out);
        // The refusal is expected twice, once from the set-up and once from the report. The home
        // folder goes in as the system's bytes, since the rest of the line is not UTF-8 and cannot
        // pass through a QString.
        QByteArray said;
        if (!err.isEmpty())
            for (int i = 0; i < 2; ++i)
                said += "razirava-levels: git-setup: the work tree's folder " + QFile::encodeName(repo().home()) + err;
        QCOMPARE(run.err, said);
    }

    // --global from outside any repository, and from inside one it leaves alone.
    void global_touches_no_repository_data()
    {
        QTest::addColumn<bool>("in_repository");
        QTest::addColumn<QString>("attributes_file"); // core.attributesFile, or empty
        QTest::addColumn<QString>("xdg");             // XDG_CONFIG_HOME, or empty
        QTest::addColumn<QString>("expected");        // where the patterns go, from the home
        // Git's default place when neither core.attributesFile nor XDG_CONFIG_HOME is set.
        QTest::newRow("outside, the default") << false << QString() << QString() << ".config/git/attributes";
        QTest::newRow("in a repository, XDG_CONFIG_HOME")
            << true << QString() << QStringLiteral("my config") << "my config/git/attributes";
        // Git expands the leading ~/ to the home folder, and the tool has to do so too, or it
        // would write to a folder named "~".
        QTest::newRow("core.attributesFile")
            << false << QStringLiteral("~/attrs/levels") << QString() << "attrs/levels";
    }

    void global_touches_no_repository()
    {
        QFETCH(bool, in_repository);
        QFETCH(QString, attributes_file);
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        const QString home = repo().home();
        if (!attributes_file.isEmpty())
            QCOMPARE(repo()
                         .git({QStringLiteral("config"), QStringLiteral("--global"),
                               QStringLiteral("core.attributesFile"), attributes_file})
                         .status,
                     0);
        // Set in the test's own environment, which the tool inherits when it starts.
        if (!xdg.isEmpty())
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QLatin1Char('/') + xdg));
        // In the home folder and beside the repository, so no .git is found from there.
        const QString outside = home + QStringLiteral("/no repository");
        QVERIFY(QDir().mkpath(outside));
        const QByteArray config = _config();
        const ToolRun run = repo().tool({SETUP, QStringLiteral("--global"), QStringLiteral("levels/*.txt")},
                                        in_repository ? repo().top() : outside);
        // Cleared before the results are checked: a check that fails returns from the function,
        // and the variable would then still be set for the tests that follow.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(read_file(home + QLatin1Char('/') + expected),
                 QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace\n"));
        // The drivers go to ~/.gitconfig in all three rows. With XDG_CONFIG_HOME set, git would
        // use the config file there only if it already existed, and here it does not.
        QVERIFY(read_file(home + QStringLiteral("/.gitconfig")).contains("\trecursive = binary\n"));
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral(".gitattributes"))));
        QCOMPARE(_config(), config);
        // Hidden names are listed as well, since a .gitattributes left behind would be one.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Without a pattern it registers the drivers alone, from anywhere.
        QCOMPARE(repo().tool({SETUP, QStringLiteral("--global")}, outside).status, 0);
    }

    void report_data()
    {
        // Replaces the line the set-up wrote, so a row can ask for drivers that nothing has
        // registered.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QStringList>("config"); // KEY VALUE ... set after git-setup '*.txt'
        // 0 when the drivers that the attributes name are all configured, 1 when one is not.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        // The hint to run git-setup comes with the 'razirava' drivers alone. For 'other' the
        // message ends after the name, as git-setup does not register that one.
        QTest::addColumn<QByteArray>("err");

        const QByteArray ours = "*.txt merge=razirava diff=razirava -whitespace\n";
        const QByteArray merge_line = "merge driver 'razirava': configured: "
            + _quoted_program(LEVELS_TOOL_PATH).toUtf8() + " merge --git --marker-size %L -- %O %A %B %P\n";
        const QByteArray diff_line =
            "diff driver 'razirava': configured: " + _quoted_program(LEVELS_TOOL_PATH).toUtf8() + " diff --textconv\n";
        QTest::newRow("ready, with tracked files")
            << ours << QStringList() << 0 << merge_line + diff_line << QByteArray();
        // The commented-out line must not make the report ask for a driver named "other".
        QTest::newRow("a commented-out driver") << ours + "# *.bin merge=other\n"
                                                << QStringList() << 0 << merge_line + diff_line << QByteArray();
        // Overrides the command the set-up registered. The report names the program without its
        // quotes, and still shows the diff driver as configured.
        QTest::newRow("the program gone")
            << ours
            << QStringList{QStringLiteral("merge.razirava.driver"),
                           QStringLiteral("'/nowhere/razirava-levels' merge --git --marker-size %L -- %O %A %B %P")}
            << 1 << "merge driver 'razirava': runs /nowhere/razirava-levels, which is not there\n" + diff_line
            << QByteArray(
                   "razirava-levels: git-setup: not configured: merge driver 'razirava'; 'razirava-levels "
                   "git-setup PATTERN...' with the patterns in .gitattributes configures the 'razirava' "
                   "ones\n");
        // Set to nothing counts the same as not set, down to the wording.
        QTest::newRow("an empty command")
            << ours << QStringList{QStringLiteral("merge.razirava.driver"), QString()} << 1
            << "merge driver 'razirava': not configured (merge.razirava.driver is not set)\n" + diff_line
            << QByteArray(
                   "razirava-levels: git-setup: not configured: merge driver 'razirava'; 'razirava-levels "
                   "git-setup PATTERN...' with the patterns in .gitattributes configures the 'razirava' "
                   "ones\n");
        // Git reads a driver's name as written: RAZIRAVA is another driver.
        QTest::newRow("another driver's name in upper case")
            << ours + "*.lvl merge=other\n"
            << QStringList{QStringLiteral("merge.OTHER.driver"), QStringLiteral("true")} << 1
            << "merge driver 'other': not configured (merge.other.driver is not set)\n" + merge_line + diff_line
            << QByteArray("razirava-levels: git-setup: not configured: merge driver 'other'\n");
    }

    // The report a clone's designer runs, on a repository with tracked files.
    void report()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QStringList, config);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // Registers both drivers first; the row's own attributes and config values then go on top.
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), attributes, QStringLiteral("attributes")));
        QVERIFY(repo().commit(QStringLiteral("levels/01.txt"), sound_level(), QStringLiteral("a level")));
        QVERIFY(repo().commit(QStringLiteral("art.bin"), "x", QStringLiteral("other")));
        // Taken in pairs of key and value. An empty list, as in the rows that are ready, sets
        // nothing.
        for (qsizetype i = 0; i + 1 < config.size(); i += 2)
            QCOMPARE(repo().git({QStringLiteral("config"), config[i], config[i + 1]}).status, 0);
        const ToolRun run = repo().tool({SETUP});
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
    }

    // Level files the attributes do not cover are named, from the top,
    // wherever it runs; other text files are not.
    void report_names_uncovered_levels()
    {
        // In a pattern with a slash, * does not match across folders: levels/01.txt is covered,
        // levels/world 2/01.txt is not.
        QVERIFY(repo().tool({SETUP, QStringLiteral("levels/*.txt")}).status == 0);
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), _attributes(), QStringLiteral("attributes")));
        QVERIFY(repo().commit(QStringLiteral("levels/01.txt"), sound_level(), QStringLiteral("1")));
        QVERIFY(repo().commit(QStringLiteral("levels/world 2/01.txt"), sound_level(), QStringLiteral("2")));
        // A level with a note after its rows still counts as a level file and has to be named.
        QVERIFY(
            repo().commit(QStringLiteral("levels/world 2/02.txt"), sound_level() + "# a note\n", QStringLiteral("3")));
        // Under the same uncovered folder but no level, so it must be missing from the output.
        QVERIFY(repo().commit(QStringLiteral("levels/world 2/README.txt"), "World two\n", QStringLiteral("4")));
        // Started in levels/, yet the names below begin with "levels/", as they are given from the
        // top.
        const ToolRun run = repo().tool({SETUP}, repo().path(QStringLiteral("levels")));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.startsWith("levels/world 2/01.txt: a level file that no attribute line gives the "
                                    "'razirava' merge driver\n"
                                    "levels/world 2/02.txt: a level file that no attribute line gives the "
                                    "'razirava' merge driver\n"
                                    "merge driver 'razirava': configured: "),
                 run.out);
        QCOMPARE(run.err,
                 QByteArray("razirava-levels: git-setup: 2 level file(s) not covered (named above, from the "
                            "top of the work tree); 'razirava-levels git-setup PATTERN...' with a pattern "
                            "for them sets them up\n"));
        QCOMPARE(repo().tool({SETUP, QStringLiteral("levels/**/*.txt")}).status, 0);
        QCOMPARE(repo().tool({SETUP}).status, 0);
    }

    // A version that breaks only a game rule (no door yet) is still a plain
    // level: git's merge of it goes cell by cell, also with CR LF in the work tree.
    void rule_breaking_level_merges_cell_by_cell_data()
    {
        QTest::addColumn<bool>("autocrlf");
        QTest::newRow("LF") << false;
        QTest::newRow("core.autocrlf=true") << true;
    }

    void rule_breaking_level_merges_cell_by_cell()
    {
        QFETCH(bool, autocrlf);
        // Set before the first commit, so each file written or checked out by git afterwards goes
        // through the conversion.
        if (autocrlf)
            QCOMPARE(
                repo().git({QStringLiteral("config"), QStringLiteral("core.autocrlf"), QStringLiteral("true")}).status,
                0);
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), _attributes(), QStringLiteral("attributes")));
        // Blanks the door at (7, 0) in the base, and so in both sides made from it.
        const QByteArray doorless = with_cells(sound_level(), {{7, 0, ' '}});
        const QString name = QStringLiteral("draft é.txt");
        // Both edits are in row 5 again, so a merge that fell back to whole lines would end in a
        // conflict, not with 0.
        const ToolRun git =
            repo().merge(name, doorless, with_cells(doorless, {{20, 5, '|'}}), with_cells(doorless, {{3, 5, '*'}}));
        QCOMPARE(git.status, 0);
        QVERIFY2(!git.err.contains("not a plain level"), git.err);
        QByteArray merged = with_cells(doorless, {{3, 5, '*'}, {20, 5, '|'}});
        // The commit holds LF in both rows, since autocrlf converts on the way into the
        // repository. The file in the work tree is compared apart, with CR LF where that is on.
        QCOMPARE(repo().git({QStringLiteral("show"), QStringLiteral("HEAD:") + name}).out, merged);
        if (autocrlf)
            merged.replace("\n", "\r\n");
        QCOMPARE(read_file(repo().path(name)), merged);
    }

    // A text file under the level pattern goes to git's line merge through
    // the driver, which must draw its markers as long as the attribute asks.
    void line_merge_keeps_the_marker_size()
    {
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        // Asks for markers of 12 characters in this one file. Git passes that number to the driver
        // as %L; its own default is 7.
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), _attributes() + "notes.txt conflict-marker-size=12\n",
                              QStringLiteral("attributes")));
        // Both sides change the second line, so the line merge has to write conflict markers.
        const ToolRun git = repo().merge(QStringLiteral("notes.txt"), "one\ntwo\n", "one\nours\n", "one\ntheirs\n");
        QCOMPARE(git.status, 1);
        const QByteArray merged = read_file(repo().path(QStringLiteral("notes.txt")));
        // The markers may follow the common first line or open the file. Together with the check
        // for 13 below, this pins the length at exactly 12.
        QVERIFY2(merged.contains("\n" + QByteArray(12, '<') + " ") || merged.startsWith(QByteArray(12, '<') + " "),
                 merged);
        QVERIFY2(merged.contains("\n" + QByteArray(12, '=') + "\n"), merged);
        QVERIFY2(!merged.contains(QByteArray(13, '<')), merged);
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc has to be included
// after the class because Q_OBJECT stands in a .cpp file, and moc_git_test_case.cpp brings in the
// same generated code for the base class.
QTEST_GUILESS_MAIN(TestLevelsGitSetup)
#include "test_levels_git_setup.moc"
#include "moc_git_test_case.cpp"
