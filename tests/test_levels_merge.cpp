// razirava-levels merge when its files are not what it expects: versions
// that come through pipes, outputs that are standard streams or devices,
// names that are not UTF-8, read-only results, signals half-way, no git,
// and a report nobody can read. Each case runs the real program, most of
// them through a shell, as a user would type them.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

const QString MERGE = QStringLiteral("merge");
const QString OUT_OPTION = QStringLiteral("-o");

// A sound level: bear, candy and door on a floor, nothing else.
const QByteArray BASE = level_file_bytes({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))});

const QByteArray OURS = with_cells(BASE, {{3, 5, '|'}});
const QByteArray THEIRS = with_cells(BASE, {{20, 8, '*'}});
const QByteArray MERGED = with_cells(BASE, {{3, 5, '|'}, {20, 8, '*'}});
// Changes the cell ours changed, otherwise: a conflict.
const QByteArray OTHER = with_cells(BASE, {{3, 5, '*'}});
// Not a plain level: merged line by line by git.
const QByteArray NOTED = OURS + "# the hard one\n";
const QByteArray BEFORE = "what OUT held before\n";

#ifdef Q_OS_UNIX
// Standard error of the child: a pipe nobody reads, with SIGPIPE ignored
// there (as a shell's trap does), so that the write fails with EPIPE.
void _broken_pipe_error()
{
    int ends[2];
    if (::pipe(ends) != 0)
        ::_exit(125);
    ::close(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
    ::signal(SIGPIPE, SIG_IGN);
}

// A file-size limit below a level's size in the child, its signal at its
// default: the kernel ends the tool as it writes.
void _small_file_size_limit()
{
    const struct rlimit limit = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
}

// The same limit with its signal ignored, as some shells and CI runners
// start their jobs: the write fails with EFBIG instead.
void _small_file_size_limit_ignored()
{
    const struct rlimit limit = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}
#endif

} // namespace

class TestLevelsMerge : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;
    // The child's TMPDIR, where the copies of piped versions go; empty again after every run.
    std::unique_ptr<QTemporaryDir> _tmp;

    QString _path(const QString &name) const { return _dir->filePath(name); }

    // Everything in the test's folder, but the three versions.
    QStringList _left_over() const
    {
        QStringList names =
            QDir(_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const char *name : {"base.txt", "ours.txt", "theirs.txt"})
            names.removeAll(QLatin1String(name));
        return names;
    }

    // The tool's merge, with these arguments, in the test's folder.
    ToolRun _merge(const QStringList &arguments, const ProcessSetup &setup = {}) const
    {
        const QString tmp = _tmp->path();
        return run_levels_tool(QStringList{MERGE} + arguments, _dir->path(), [&](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("TMPDIR"), tmp);
            process.setProcessEnvironment(env);
            if (setup)
                setup(process);
        });
    }

    // BASE OURS THEIRS in the test's folder merged into `out`.
    ToolRun _merge_into(const QString &out, const ProcessSetup &setup = {}) const
    {
        return _merge(
            {QStringLiteral("base.txt"), QStringLiteral("ours.txt"), QStringLiteral("theirs.txt"), OUT_OPTION, out},
            setup);
    }

    // A shell command line in the test's folder, with the tool as "$0".
    ToolRun _shell(const QString &script) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), _tmp->path());
        return run_program(QStringLiteral("bash"), {QStringLiteral("-c"), script, LEVELS_TOOL_PATH}, _dir->path(),
                           [&](QProcess &process) { process.setProcessEnvironment(env); });
    }

    void _write_versions(const QByteArray &ours, const QByteArray &theirs)
    {
        QVERIFY(write_file(_path(QStringLiteral("base.txt")), BASE));
        QVERIFY(write_file(_path(QStringLiteral("ours.txt")), ours));
        QVERIFY(write_file(_path(QStringLiteral("theirs.txt")), theirs));
    }

    // A line merge's text without the names on its markers.
    static QByteArray _without_labels(const QByteArray &text)
    {
        return QString::fromUtf8(text)
            .replace(QRegularExpression(QStringLiteral("^(<<<<<<<|>>>>>>>) .*$"), QRegularExpression::MultilineOption),
                     QStringLiteral("\\1"))
            .toUtf8();
    }

    static bool _have(const char *program)
    {
        return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
    }

private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid() && _tmp->isValid());
    }
    void cleanup()
    {
        // Nothing of the tool's own may be left in its TMPDIR.
        if (_tmp)
            QCOMPARE(QDir(_tmp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        _tmp.reset();
        _dir.reset();
    }

    // <(git show :1:x) and the like: what came through each pipe is merged,
    // cell by cell or line by line, never taken for an empty file.
    void versions_through_pipes_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("merged"); // empty: git merge-file's result of the files themselves

        QTest::newRow("cell by cell") << OURS << THEIRS << 0 << MERGED;
        QTest::newRow("cell by cell, a conflict") << OURS << OTHER << 1 << OURS;
        QTest::newRow("line by line") << NOTED << THEIRS << 0 << QByteArray();
        QTest::newRow("line by line, a conflict") << NOTED << OTHER << 1 << QByteArray();
    }
    void versions_through_pipes()
    {
        if (!_have("bash") || !_have("git"))
            QSKIP("needs bash for <(...) and git for the line merge");
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(int, status);
        QFETCH(QByteArray, merged);
        _write_versions(ours, theirs);
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        if (merged.isEmpty()) {
            const ToolRun git =
                run_program(QStringLiteral("git"),
                            {QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("ours.txt"),
                             QStringLiteral("base.txt"), QStringLiteral("theirs.txt")},
                            _dir->path());
            QCOMPARE(git.status, status);
            merged = git.out;
        }

        const ToolRun run =
            _shell(QStringLiteral("\"$0\" merge <(cat base.txt) <(cat ours.txt) <(cat theirs.txt) "
                                  "-o out.txt"));
        QCOMPARE(run.status, status);
        // The labels of a line merge are the names as given, which bash picks.
        QCOMPARE(_without_labels(read_file(_path(QStringLiteral("out.txt")))), _without_labels(merged));
    }

    // A call that cannot be meant is refused in words that say what is
    // wrong, with the usage, before any version is read or OUT touched.
    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("problem");

        const QString base = QStringLiteral("base.txt");
        const QString ours = QStringLiteral("ours.txt");
        const QString theirs = QStringLiteral("theirs.txt");
        const QString git = QStringLiteral("--git");
        const QString marker = QStringLiteral("--marker-size");
        const QString out = QStringLiteral("out.txt");
        QTest::newRow("no -o") << QStringList{base, ours, theirs} << QByteArray("no -o OUT for the result");
        QTest::newRow("an empty -o") << QStringList{base, ours, theirs, OUT_OPTION, QString()}
                                     << QByteArray("the output name is empty");
        QTest::newRow("two versions") << QStringList{base, ours, OUT_OPTION, out}
                                      << QByteArray("merge takes BASE OURS THEIRS");
        QTest::newRow("four versions") << QStringList{base, ours, theirs, theirs, OUT_OPTION, out}
                                       << QByteArray("merge takes BASE OURS THEIRS");
        QTest::newRow("--git without PATH")
            << QStringList{git, base, ours, theirs} << QByteArray("--git takes BASE OURS THEIRS PATH");
        QTest::newRow("--git with -o") << QStringList{git, base, ours, theirs, out, OUT_OPTION, out}
                                       << QByteArray("--git writes the result into OURS; -o is not for it");
        QTest::newRow("--marker-size 0") << QStringList{git, marker, QStringLiteral("0"), base, ours, theirs, out}
                                         << QByteArray("--marker-size must be a whole number from 1 up, not '0'");
        QTest::newRow("--marker-size not a number")
            << QStringList{git, marker, QStringLiteral("7x"), base, ours, theirs, out}
            << QByteArray("--marker-size must be a whole number from 1 up, not '7x'");
    }
    void usage_errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, problem);
        _write_versions(OURS, THEIRS);
        const ToolRun run = _merge(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("razirava-levels: " + problem + "\nUsage: razirava-levels merge "),
                 run.err.constData());
        QCOMPARE(read_file(_path(QStringLiteral("ours.txt"))), OURS);
        QCOMPARE(_left_over(), QStringList());
    }

    // The markers of a line merge of piped versions name the versions as
    // given (git's labels, the names on the command line), never the copies
    // git was handed in TMPDIR, gone once the merge ends.
    void line_merge_of_pipes_labelled_as_given()
    {
        if (!_have("bash") || !_have("git"))
            QSKIP("needs bash for <(...) and git for the line merge");
        _write_versions(NOTED, OTHER);
        const ToolRun run =
            _shell(QStringLiteral("m() { printf '%s\\n' \"$@\" >names; \"$0\" merge \"$@\" -o out.txt; "
                                  "}; m <(cat base.txt) <(cat ours.txt) <(cat theirs.txt)"));
        QCOMPARE(run.status, 1);
        const QList<QByteArray> names = read_file(_path(QStringLiteral("names"))).split('\n');
        QCOMPARE(names.size(), 4);
        const ToolRun git = run_program(QStringLiteral("git"),
                                        {QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("-L"),
                                         QString::fromUtf8(names[1]), QStringLiteral("-L"), QString::fromUtf8(names[0]),
                                         QStringLiteral("-L"), QString::fromUtf8(names[2]), QStringLiteral("ours.txt"),
                                         QStringLiteral("base.txt"), QStringLiteral("theirs.txt")},
                                        _dir->path());
        QCOMPARE(git.status, 1);
        QVERIFY(git.out.contains("<<<<<<< " + names[1] + '\n'));
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), git.out);
    }

    // A pipe that cannot be read whole is refused before anything is
    // written: OUT stays as it was.
    void unreadable_pipes_leave_out_alone_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("reason");

        QTest::newRow("more than 1 MiB") << QStringLiteral(
            "\"$0\" merge base.txt <(head -c 2000000 /dev/zero) theirs.txt -o out.txt")
                                         << QByteArray("too large to be a level");
        // Nobody ever opens it for writing: the merge gives up after a while.
        QTest::newRow("a FIFO nobody writes") << QStringLiteral(
            "mkfifo fifo && \"$0\" merge fifo ours.txt theirs.txt "
            "-o out.txt; status=$?; rm fifo; exit $status")
                                              << QByteArray("fifo: cannot be read: nothing came through the pipe");
    }
    void unreadable_pipes_leave_out_alone()
    {
        if (!_have("bash") || !_have("mkfifo"))
            QSKIP("needs bash and mkfifo");
        QFETCH(QString, script);
        QFETCH(QByteArray, reason);
        _write_versions(OURS, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        const ToolRun run = _shell(script);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(reason), run.err.constData());
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), BEFORE);
    }

    // The names that reopen standard output are written through it: a log
    // opened for appending keeps what it had and stays the same file.
    void standard_output_by_name_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void standard_output_by_name()
    {
#ifndef Q_OS_LINUX
        QSKIP("names of the standard streams as Linux has them");
#else
        QFETCH(QString, name);
        _write_versions(OURS, THEIRS);
        const QString log = _path(QStringLiteral("log"));
        QVERIFY(write_file(log, BEFORE));
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(log).constData(), &before) == 0);
        const ToolRun run = _shell(QStringLiteral("\"$0\" merge base.txt ours.txt theirs.txt -o %1 >> log").arg(name));
        QCOMPARE(run.status, 0);
        QCOMPARE(read_file(log), BEFORE + MERGED);
        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(log).constData(), &after) == 0);
        QCOMPARE(quint64(after.st_ino), quint64(before.st_ino));
#endif
    }

    // Git hands its driver an empty base when both sides added the file
    // (here two copies of one level, each with a cell of its own changed).
    // With no base, nothing says which side changed a cell: every cell where
    // the two differ is a conflict, ours kept, and git is told of it.
    void added_on_both_sides_as_a_driver()
    {
        _write_versions(OURS, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("base.txt")), QByteArray()));
        const ToolRun run = _merge({QStringLiteral("--git"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                                    QStringLiteral("theirs.txt"), QStringLiteral("new.txt")});
        QCOMPARE(run.status, 1);
        QCOMPARE(read_file(_path(QStringLiteral("ours.txt"))), OURS);
        QCOMPARE(run.err,
                 QByteArray("new.txt:6:4: error: (3, 5) differs between the two added versions: ladder in ours, "
                            "empty in theirs; the merge keeps ours [merge-conflict]\n"
                            "new.txt:9:21: error: (20, 8) differs between the two added versions: empty in ours, "
                            "brick in theirs; the merge keeps ours [merge-conflict]\n"
                            "new.txt: both sides added it; 2 cells differ between the two versions (ours kept "
                            "there): check it, then git add it\n"));
        QCOMPARE(_left_over(), QStringList());
    }

    // Added on both sides, every cell where the two differ is listed,
    // wherever on the board it is, and the count is said in words that fit
    // it: none (the two differ only in line ends), one, several.
    void added_on_both_sides_counted_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("report");

        QTest::newRow("the first and the last column")
            << with_cells(BASE, {{0, 10, '|'}}) << with_cells(BASE, {{27, 18, '*'}})
            << QByteArray(
                   "new.txt:11:1: error: (0, 10) differs between the two added versions: ladder in ours, "
                   "empty in theirs; the merge keeps ours [merge-conflict]\n"
                   "new.txt:19:28: error: (27, 18) differs between the two added versions: empty in ours, "
                   "brick in theirs; the merge keeps ours [merge-conflict]\n"
                   "new.txt: both sides added it; 2 cells differ between the two versions (ours kept "
                   "there): check it, then git add it\n");
        QTest::newRow("one cell") << BASE << with_cells(BASE, {{0, 0, '*'}})
                                  << QByteArray(
                                         "new.txt:1:1: error: (0, 0) differs between the two added versions: "
                                         "empty in ours, brick in theirs; the merge keeps ours "
                                         "[merge-conflict]\n"
                                         "new.txt: both sides added it; 1 cell differs between the two "
                                         "versions (ours kept there): check it, then git add it\n");
        QTest::newRow("only the line ends") << BASE << crlf_lines(BASE)
                                            << QByteArray(
                                                   "new.txt: both sides added it; no cell differs between the "
                                                   "two versions (ours kept there): check it, then git add it\n");
    }
    void added_on_both_sides_counted()
    {
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, report);
        _write_versions(ours, theirs);
        QVERIFY(write_file(_path(QStringLiteral("base.txt")), QByteArray()));
        const ToolRun run = _merge({QStringLiteral("--git"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                                    QStringLiteral("theirs.txt"), QStringLiteral("new.txt")});
        QCOMPARE(run.err, report);
        QCOMPARE(run.status, 1);
        QCOMPARE(read_file(_path(QStringLiteral("ours.txt"))), ours);
    }

    // A device there is written into, as every Unix tool does.
    void the_null_device()
    {
#ifndef Q_OS_UNIX
        QSKIP("/dev/null is Unix's");
#endif
        _write_versions(OURS, OTHER);
        const ToolRun run = _merge_into(QStringLiteral("/dev/null"));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("/dev/null:6:4: error: (3, 5) was changed on both sides"), run.err.constData());
        QCOMPARE(_left_over(), QStringList());
    }

    // OUT by the bytes given, not a look-alike with U+FFFD in its name.
    void out_name_that_is_not_utf8()
    {
#ifndef Q_OS_UNIX
        QSKIP("file names as bytes are Unix's");
#else
        if (!_have("bash"))
            QSKIP("needs bash to pass the name");
        _write_versions(OURS, THEIRS);
        const ToolRun run =
            _shell(QStringLiteral("\"$0\" merge base.txt ours.txt theirs.txt -o \"$(printf 'caf\\351.txt')\""));
        QCOMPARE(run.status, 0);
        const QByteArray name = QFile::encodeName(_dir->path()) + "/caf\xE9.txt";
        const auto remove = qScopeGuard([&] { ::unlink(name.constData()); });
        QFile file;
        const int fd = ::open(name.constData(), O_RDONLY);
        QVERIFY2(fd >= 0, "the result is not under the name given");
        QVERIFY(file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.readAll(), MERGED);
        QVERIFY(!QFile::exists(_path(QStringLiteral("caf\uFFFD.txt"))));
#endif
    }

    // Replacing OUT keeps its permissions, a read-only one too where this
    // user may write it anyway (root).
    void keeps_the_permissions_of_out_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0640") << 0640;
        QTest::newRow("0604") << 0604;
        QTest::newRow("0444, as root") << 0444;
    }
    void keeps_the_permissions_of_out()
    {
#ifndef Q_OS_UNIX
        QSKIP("permission bits are Unix's");
#else
        QFETCH(int, mode);
        if (!(mode & 0200) && ::geteuid() != 0)
            QSKIP("only root may replace a read-only file");
        _write_versions(OURS, THEIRS);
        const QByteArray out = QFile::encodeName(_path(QStringLiteral("out.txt")));
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        QVERIFY(::chmod(out.constData(), mode_t(mode)) == 0);
        const ToolRun run = _merge_into(QStringLiteral("out.txt"));
        QCOMPARE(run.status, 0);
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), MERGED);
        struct stat info = {};
        QVERIFY(::stat(out.constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
        QCOMPARE(_left_over(), QStringList{QStringLiteral("out.txt")});
#endif
    }

    // Where a new file would show (other hard links to OUT, a folder this
    // user may not write), OUT is overwritten in place: every name of it
    // sees the result.
    void out_written_in_place_data()
    {
        QTest::addColumn<bool>("hard_link");
        QTest::newRow("a second hard link") << true;
        QTest::newRow("a read-only folder") << false;
    }
    void out_written_in_place()
    {
#ifndef Q_OS_UNIX
        QSKIP("hard links and folder permissions as Unix has them");
#else
        QFETCH(bool, hard_link);
        if (!hard_link && ::geteuid() == 0)
            QSKIP("root writes into any folder");
        _write_versions(OURS, THEIRS);
        const QByteArray out = QFile::encodeName(_path(QStringLiteral("out.txt")));
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        const QByteArray other = QFile::encodeName(_path(QStringLiteral("other name.txt")));
        if (hard_link)
            QVERIFY(::link(out.constData(), other.constData()) == 0);
        const QByteArray folder = QFile::encodeName(_dir->path());
        if (!hard_link)
            QVERIFY(::chmod(folder.constData(), 0555) == 0);
        const auto reopen = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
        const ToolRun run = _merge_into(QStringLiteral("out.txt"));
        QCOMPARE(run.status, 0);
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), MERGED);
        if (hard_link)
            QCOMPARE(read_file(QFile::decodeName(other)), MERGED);
        QCOMPARE(_left_over().size(), hard_link ? 2 : 1);
#endif
    }

    // OUT a symbolic link: the result goes where it leads, the link stays a
    // link; one that leads into a missing folder is a write that failed.
    void out_through_a_link_data()
    {
        QTest::addColumn<QString>("target"); // the link's text
        QTest::addColumn<bool>("written");
        QTest::newRow("to a file") << QStringLiteral("level.txt") << true;
        QTest::newRow("to no file yet") << QStringLiteral("new.txt") << true;
        QTest::newRow("to no file yet, through another link") << QStringLiteral("second link") << true;
        QTest::newRow("into a missing folder") << QStringLiteral("missing/new.txt") << false;
    }
    void out_through_a_link()
    {
#ifndef Q_OS_UNIX
        QSKIP("symbolic links as Unix has them");
#else
        QFETCH(QString, target);
        QFETCH(bool, written);
        _write_versions(OURS, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("level.txt")), BEFORE));
        QVERIFY(QFile::link(QStringLiteral("new.txt"), _path(QStringLiteral("second link"))));
        QVERIFY(QFile::link(target, _path(QStringLiteral("out.txt"))));
        const ToolRun run = _merge_into(QStringLiteral("out.txt"));
        QCOMPARE(QFile::symLinkTarget(_path(QStringLiteral("out.txt"))), _path(target));
        if (written) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), MERGED);
        } else {
            QVERIFY2(run.err.startsWith("razirava-levels: merge: out.txt: the result could not be written: "), run.err);
            QCOMPARE(run.status, 2);
            QVERIFY(!QFileInfo::exists(_path(QStringLiteral("missing"))));
        }
        QCOMPARE(read_file(_path(QStringLiteral("level.txt"))),
                 target == QStringLiteral("level.txt") ? MERGED : BEFORE);
        QCOMPARE(QFileInfo(_path(QStringLiteral("out.txt"))).isSymLink(), true);
#endif
    }

    // A line merge whose OUT cannot be written fails as a cell merge does.
    void line_merge_into_a_missing_folder()
    {
        if (!_have("git"))
            QSKIP("needs git for the line merge");
        _write_versions(NOTED, THEIRS);
        const ToolRun run = _merge_into(QStringLiteral("missing/out.txt"));
        QVERIFY2(run.err.contains("\nrazirava-levels: merge: missing/out.txt: the result could not be written: "),
                 run.err.constData());
        QCOMPARE(run.status, 2);
        QVERIFY(!QFileInfo::exists(_path(QStringLiteral("missing"))));
    }

    // git's %L reaches the line merge.
    void marker_size_data()
    {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<QByteArray>("marker");
        QTest::newRow("git's default") << QStringList() << QByteArray("\n<<<<<<< ours.txt\n");
        QTest::newRow("10") << QStringList{QStringLiteral("--marker-size"), QStringLiteral("10")}
                            << QByteArray("\n<<<<<<<<<< ours.txt\n");
        QTest::newRow("1, the least") << QStringList{QStringLiteral("--marker-size"), QStringLiteral("1")}
                                      << QByteArray("\n< ours.txt\n");
        QTest::newRow("3, as a driver") << QStringList{QStringLiteral("--marker-size=3"), QStringLiteral("--git")}
                                        << QByteArray("\n<<< ours\n");
    }
    void marker_size()
    {
        if (!_have("git"))
            QSKIP("git is not installed");
        QFETCH(QStringList, option);
        QFETCH(QByteArray, marker);
        _write_versions(NOTED, OTHER);
        const bool driver = option.contains(QStringLiteral("--git"));
        QStringList arguments = option;
        arguments << QStringLiteral("base.txt") << QStringLiteral("ours.txt") << QStringLiteral("theirs.txt");
        arguments << (driver ? QStringList{QStringLiteral("level.txt")}
                             : QStringList{OUT_OPTION, QStringLiteral("out.txt")});
        const ToolRun run = _merge(arguments);
        QCOMPARE(run.status, 1);
        const QByteArray merged = read_file(_path(driver ? QStringLiteral("ours.txt") : QStringLiteral("out.txt")));
        QVERIFY2(merged.contains(marker), merged.constData());
    }

    void marker_size_must_be_a_size_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-7");
        QTest::newRow("a word") << QStringLiteral("seven");
    }
    void marker_size_must_be_a_size()
    {
        QFETCH(QString, size);
        _write_versions(OURS, THEIRS);
        const ToolRun run =
            _merge({QStringLiteral("--marker-size"), size, QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                    QStringLiteral("theirs.txt"), OUT_OPTION, QStringLiteral("out.txt")});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("--marker-size must be a whole number from 1 up"), run.err.constData());
        QCOMPARE(_left_over(), QStringList());
    }

    // Ended by the file-size limit half-way through writing OUT: the old
    // OUT stays, and no temporary file is left beside it.
    void file_size_limit_leaves_no_temporary_file()
    {
#ifndef Q_OS_UNIX
        QSKIP("signals are Unix's");
#else
        _write_versions(OURS, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        const ToolRun run = _merge_into(QStringLiteral("out.txt"), [](QProcess &process) {
            process.setChildProcessModifier(_small_file_size_limit);
        });
        QCOMPARE(run.status, -1); // ended by SIGXFSZ
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), BEFORE);
        QCOMPARE(_left_over(), QStringList{QStringLiteral("out.txt")});
#endif
    }

    // A result that cannot be written is a failure, whether it is OUT or, as
    // git's driver, git's own temporary copy of ours (written without a sync
    // to the disk, which git does without): the file keeps what it held, and
    // no temporary file is left beside it.
    void unwritable_result_is_a_failure_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("result");
        QTest::newRow("OUT") << QStringList{QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                                            QStringLiteral("theirs.txt"), OUT_OPTION, QStringLiteral("out.txt")}
                             << QStringLiteral("out.txt");
        QTest::newRow("as git's driver") << QStringList{QStringLiteral("--git"), QStringLiteral("base.txt"),
                                                        QStringLiteral("ours.txt"), QStringLiteral("theirs.txt"),
                                                        QStringLiteral("level.txt")}
                                         << QStringLiteral("ours.txt");
    }
    void unwritable_result_is_a_failure()
    {
#ifndef Q_OS_UNIX
        QSKIP("file-size limits are Unix's");
#else
        QFETCH(QStringList, arguments);
        QFETCH(QString, result);
        _write_versions(OURS, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        const QByteArray before = read_file(_path(result));
        const ToolRun run = _merge(
            arguments, [](QProcess &process) { process.setChildProcessModifier(_small_file_size_limit_ignored); });
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err,
                 "razirava-levels: merge: " + result.toUtf8()
                     + ": the result could not be written: " + qt_error_string(EFBIG).toUtf8() + '\n');
        QCOMPARE(read_file(_path(result)), before);
        QCOMPARE(_left_over(), QStringList{QStringLiteral("out.txt")});
#endif
    }

    // A signal that ends the merge while git merges copies of piped versions
    // (here sent by a stand-in for git, so that it comes just then) takes
    // the copies with it: the TMPDIR is empty afterwards (cleanup() checks),
    // and OUT is as it was.
    void ended_by_a_signal_removes_the_copies_data()
    {
        QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
        for (const auto &[name, signal] : {std::pair{"HUP", SIGHUP}, std::pair{"INT", SIGINT},
                                           std::pair{"TERM", SIGTERM}, std::pair{"XCPU", SIGXCPU}, std::pair {
                                               "XFSZ",
                                               SIGXFSZ
                                           }})
            QTest::addRow("SIG%s", name) << signal;
#endif
    }
    void ended_by_a_signal_removes_the_copies()
    {
#ifndef Q_OS_UNIX
        QSKIP("signals are Unix's");
#else
        if (!_have("bash"))
            QSKIP("needs bash for <(...)");
        QFETCH(int, signal);
        _write_versions(NOTED, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        QVERIFY(QDir(_dir->path()).mkdir(QStringLiteral("bin")));
        QVERIFY(write_file(_path(QStringLiteral("bin/git")),
                           QByteArray("#!/bin/sh\nkill -") + QByteArray::number(signal) + " \"$PPID\"\n"));
        QVERIFY(QFile::setPermissions(_path(QStringLiteral("bin/git")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const ToolRun run =
            _shell(QStringLiteral("PATH=\"$PWD/bin:$PATH\" \"$0\" merge <(cat base.txt) "
                                  "<(cat ours.txt) <(cat theirs.txt) -o out.txt; exit $?"));
        QCOMPARE(run.status, 128 + signal);
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), BEFORE);
#endif
    }

    // Without git the line merge cannot run: a failure (2), never "a
    // conflict" (1), and OUT as it was.
    void no_git_for_the_line_merge()
    {
#ifndef Q_OS_UNIX
        QSKIP("PATH also finds the program's libraries on Windows");
#endif
        _write_versions(NOTED, THEIRS);
        QVERIFY(write_file(_path(QStringLiteral("out.txt")), BEFORE));
        const ToolRun run = _merge_into(QStringLiteral("out.txt"), [this](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("PATH"), _dir->filePath(QStringLiteral("nothing")));
            process.setProcessEnvironment(env);
        });
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("git could not be run"), run.err.constData());
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), BEFORE);
    }

    // The conflict list is the merge's answer as much as its status: one
    // that cannot be written is a failure.
    void unwritten_conflict_list_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QString>("error");
        for (const auto &[name, ours] : {std::pair{"cell by cell", OURS}, std::pair{"line by line", NOTED}}) {
            QTest::addRow("%s, full device", name) << ours << QStringLiteral("/dev/full");
            QTest::addRow("%s, closed", name) << ours << QStringLiteral("CLOSED");
            QTest::addRow("%s, broken pipe", name) << ours << QStringLiteral("BROKEN PIPE");
        }
    }
    void unwritten_conflict_list()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs /dev/full and Unix descriptors");
#else
        if (!QFile::exists(QStringLiteral("/dev/full")) || !_have("git"))
            QSKIP("needs /dev/full and git");
        QFETCH(QByteArray, ours);
        QFETCH(QString, error);
        _write_versions(ours, OTHER);
        const ToolRun run = _merge_into(QStringLiteral("out.txt"), [&](QProcess &process) {
            if (error == QStringLiteral("CLOSED"))
                process.setChildProcessModifier([] { ::close(STDERR_FILENO); });
            else if (error == QStringLiteral("BROKEN PIPE"))
                process.setChildProcessModifier(_broken_pipe_error);
            else
                process.setStandardErrorFile(error);
        });
        QCOMPARE(run.status, 2);
#endif
    }

    // Added on both sides, the notice that sends the designer to look is
    // the merge's answer too: into a full disk it is a failure, even with
    // no cell to list (the two differ only in line ends).
    void unwritten_added_notice()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("needs /dev/full");
        _write_versions(BASE, crlf_lines(BASE));
        QVERIFY(write_file(_path(QStringLiteral("base.txt")), QByteArray()));
        const ToolRun run =
            _merge({QStringLiteral("--git"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                    QStringLiteral("theirs.txt"), QStringLiteral("new.txt")},
                   [](QProcess &process) { process.setStandardErrorFile(QStringLiteral("/dev/full")); });
        QCOMPARE(run.status, 2);
        QCOMPARE(read_file(_path(QStringLiteral("ours.txt"))), BASE);
    }
};

QTEST_GUILESS_MAIN(TestLevelsMerge)
#include "test_levels_merge.moc"
