// razirava-levels render, run as a process, where writing goes wrong: it
// never writes over a level, never calls a failed write a success, names the
// system's reason, keeps the picture that was there, and leaves nothing
// behind, not even when a signal ends it.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace {

const QString RENDER = QStringLiteral("render");
const QString OUTPUT = QStringLiteral("-o");

QByteArray _level_bytes()
{
    return level_text({QStringLiteral("  P   D  G ###"), QStringLiteral("vvvv>>>><<<<^^^")}).toUtf8();
}

// Every name in `folder` but the ones given: what a run left behind.
QStringList _others(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

#ifdef Q_OS_UNIX
ino_t _inode(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Standard output of the child: a pipe nobody reads, with SIGPIPE ignored
// there, so the write fails with EPIPE instead of ending the tool.
void _broken_pipe_output()
{
    int ends[2];
    if (::pipe(ends) != 0)
        ::_exit(125);
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    ::signal(SIGPIPE, SIG_IGN);
}

// A file-size limit of 2048 bytes in the child, with its signal ignored
// (writes fail with "File too large") or at its default (the tool is ended).
template <bool IGNORED>
void _file_size_limit()
{
    const struct rlimit limit = {2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, IGNORED ? SIG_IGN : SIG_DFL);
}
#endif

#ifdef Q_OS_LINUX
// A mount at a folder or file of the test's own, undone however the test
// ends; not made where the test may not mount one.
class TestMount
{
public:
    TestMount(const QByteArray &source, const QString &target, const char *type, unsigned long flags, const char *data)
        : _target(QFile::encodeName(target))
    {
        _mounted = ::geteuid() == 0 && ::mount(source.constData(), _target.constData(), type, flags, data) == 0;
    }
    ~TestMount()
    {
        if (_mounted)
            ::umount2(_target.constData(), MNT_DETACH);
    }
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    bool mounted() const { return _mounted; }

private:
    QByteArray _target;
    bool _mounted = false;
};

// A small tmpfs mounted at `folder`.
class SmallFileSystem : public TestMount
{
public:
    explicit SmallFileSystem(const QString &folder)
        : TestMount("razirava-test", folder, "tmpfs", MS_NOSUID | MS_NODEV, "size=256k")
    {}
};

// The file `source` mounted over the file `target`, as a container mounts
// a single file in.
class BoundFile : public TestMount
{
public:
    BoundFile(const QString &source, const QString &target)
        : TestMount(QFile::encodeName(source), target, nullptr, MS_BIND, nullptr)
    {}
};

// Fills the file system that holds `path` until no byte more fits.
bool _fill(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {}
    // Whatever room is left is smaller than a block: take it byte by byte.
    while (filler.write("x", 1) == 1) {}
    return true;
}
#endif

} // namespace

class TestLevelsPictureWriting : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;
    QString _level;

    // The picture of the level written to `png` by a run that succeeded;
    // empty when the run failed.
    QByteArray _rendered(const QString &png) const
    {
        return run_levels_tool({RENDER, _level, OUTPUT, png}).status == 0 ? read_file(png) : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        _level = _dir.filePath(QStringLiteral("07.txt"));
        QVERIFY(write_file(_level, _level_bytes()));
    }

    // An output that is a level given is refused before anything is
    // written, whatever name leads to it; the level stays as it was.
    void never_writes_over_a_level_data()
    {
        QTest::addColumn<QString>("link");   // what is made at NAME in the output folder
        QTest::addColumn<QString>("output"); // -o, with NAME for that
        QTest::addRow("the level's own name") << QString() << QStringLiteral("LEVEL");
        QTest::addRow("a symbolic link to it") << QStringLiteral("symbolic") << QStringLiteral("NAME");
        QTest::addRow("a hard link to it") << QStringLiteral("hard") << QStringLiteral("NAME");
        QTest::addRow("a symbolic link in the folder") << QStringLiteral("symbolic") << QStringLiteral("FOLDER/");
        QTest::addRow("a hard link in the folder") << QStringLiteral("hard") << QStringLiteral("FOLDER/");
    }
    void never_writes_over_a_level()
    {
        QFETCH(QString, link);
        QFETCH(QString, output);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString level = work.filePath(QStringLiteral("07.txt"));
        QVERIFY(write_file(level, _level_bytes()));
        const QString other = work.filePath(QStringLiteral("08.txt"));
        QVERIFY(write_file(other, _level_bytes()));
        const QString folder = work.filePath(QStringLiteral("previews"));
        QVERIFY(QDir().mkpath(folder));
        // In the folder the picture of 07.txt is 07.png; named alone, any name.
        const QString name = QDir(folder).filePath(QStringLiteral("07.png"));
#ifdef Q_OS_UNIX
        if (link == QStringLiteral("symbolic"))
            QVERIFY(QFile::link(level, name));
        if (link == QStringLiteral("hard"))
            QVERIFY(::link(QFile::encodeName(level).constData(), QFile::encodeName(name).constData()) == 0);
#else
        // QFile::link makes a shell shortcut there, which the file system
        // does not follow, and hard links need the Unix call.
        if (!link.isEmpty())
            QSKIP("links are made here with Unix calls");
#endif
        QStringList arguments{RENDER, level};
        if (output.startsWith(QStringLiteral("FOLDER")))
            arguments << other;
        arguments << OUTPUT
                  << output.replace(QStringLiteral("LEVEL"), level)
                         .replace(QStringLiteral("NAME"), name)
                         .replace(QStringLiteral("FOLDER"), folder);

        const ToolRun run = run_levels_tool(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("it is the level file " + QFile::encodeName(level)), run.err.constData());
        QCOMPARE(read_file(level), _level_bytes());
        // Nothing at all was written, not even the other file's picture.
        QCOMPARE(_others(folder, {QStringLiteral("07.png")}), QStringList());
    }

#ifdef Q_OS_UNIX
    // Standard output redirected onto a level is the level too, as for cat.
    void never_appends_to_a_level_on_standard_output()
    {
        const ToolRun run =
            run_levels_tool({RENDER, _level, OUTPUT, QStringLiteral("-")}, {},
                            [this](QProcess &process) { process.setStandardOutputFile(_level, QIODevice::Append); });
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("cannot write standard output: it is the level file"), run.err.constData());
        QCOMPARE(read_file(_level), _level_bytes());
    }

    // A write that fails is a failure with the system's reason, never
    // "Unknown error" or a success, whether the output is a stream, a device
    // named as the output, or a file under a limit.
    void write_failures_name_the_reason_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("standard_output"); // a file for the child's, when not empty
        QTest::addColumn<QString>("message");
        const QString to_stdout = QStringLiteral("-");
        const QStringList large{QStringLiteral("--board"), QStringLiteral("--cell-size"), QStringLiteral("98")};
#ifdef Q_OS_LINUX
        QTest::addRow("standard output on a full device")
            << QStringList() << to_stdout << QStringLiteral("/dev/full")
            << QStringLiteral("cannot write standard output: No space left on device");
        QTest::addRow("a large picture to a full device")
            << large << QStringLiteral("/dev/full") << QString()
            << QStringLiteral("cannot write /dev/full: No space left on device");
#endif
        QTest::addRow("standard output closed") << QStringList() << to_stdout << QStringLiteral("CLOSED")
                                                << QStringLiteral("cannot write standard output: Bad file descriptor");
        QTest::addRow("a broken pipe") << large << to_stdout << QStringLiteral("BROKEN PIPE")
                                       << QStringLiteral("cannot write standard output: Broken pipe");
    }
    void write_failures_name_the_reason()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(QString, standard_output);
        QFETCH(QString, message);
        const ToolRun run = run_levels_tool(QStringList{RENDER} + options + QStringList{_level, OUTPUT, output}, {},
                                            [&](QProcess &process) {
                                                if (standard_output == QStringLiteral("CLOSED"))
                                                    process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
                                                else if (standard_output == QStringLiteral("BROKEN PIPE"))
                                                    process.setChildProcessModifier(_broken_pipe_output);
                                                else if (!standard_output.isEmpty())
                                                    process.setStandardOutputFile(standard_output);
                                            });
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err, "razirava-levels: render: " + message.toUtf8() + '\n');
    }

    // Under a file-size limit the picture does not fit: the old one stays,
    // and no part of the new one is left anywhere.
    void file_size_limit_keeps_the_old_picture()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString png = out.filePath(QStringLiteral("07.png"));
        const QByteArray before = _rendered(png);
        QVERIFY(!before.isEmpty());
        QVERIFY(before.size() > 2048);

        const ToolRun run =
            run_levels_tool({RENDER, QStringLiteral("--board"), _level, OUTPUT, png}, {},
                            [](QProcess &process) { process.setChildProcessModifier(_file_size_limit<true>); });
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("cannot write " + QFile::encodeName(png) + ": File too large"), run.err.constData());
        QCOMPARE(read_file(png), before);
        QCOMPARE(_others(out.path(), {QStringLiteral("07.png")}), QStringList());
    }

    // The same when the file system is full.
    void full_disk_keeps_the_old_picture()
    {
#ifndef Q_OS_LINUX
        QSKIP("mounts a small tmpfs, which only Linux has");
#else
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const SmallFileSystem small(out.path());
        if (!small.mounted())
            QSKIP("cannot mount a small tmpfs here (needs root, and a system that allows mounting)");
        const QString png = out.filePath(QStringLiteral("07.png"));
        const QByteArray before = _rendered(png);
        QVERIFY(!before.isEmpty());
        QVERIFY(_fill(out.filePath(QStringLiteral("filler"))));

        const ToolRun run = run_levels_tool({RENDER, _level, OUTPUT, png});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("cannot write " + QFile::encodeName(png) + ": No space left on device"),
                 run.err.constData());
        QCOMPARE(read_file(png), before);
        QCOMPARE(_others(out.path(), {QStringLiteral("07.png"), QStringLiteral("filler")}), QStringList());
#endif
    }

    // A picture that is a mount point of its own cannot be replaced: the
    // failure names the system's reason, the picture stays, and the new one
    // is not left beside it.
    void mounted_picture_is_not_replaced()
    {
#ifndef Q_OS_LINUX
        QSKIP("bind-mounts a file, which only Linux does here");
#else
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString source = out.filePath(QStringLiteral("mounted.png"));
        const QByteArray before = _rendered(source);
        QVERIFY(!before.isEmpty());
        const QString png = out.filePath(QStringLiteral("07.png"));
        QVERIFY(write_file(png, QByteArray()));
        const BoundFile bound(source, png);
        if (!bound.mounted())
            QSKIP("cannot mount a file here (needs root, and a system that allows mounting)");

        const ToolRun run = run_levels_tool({RENDER, QStringLiteral("--board"), _level, OUTPUT, png});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err,
                 "razirava-levels: render: cannot write " + QFile::encodeName(png) + ": "
                     + qt_error_string(EBUSY).toUtf8() + '\n');
        QCOMPARE(read_file(png), before);
        QCOMPARE(_others(out.path(), {QStringLiteral("07.png"), QStringLiteral("mounted.png")}), QStringList());
#endif
    }

    // A picture named by a path to standard output goes through standard
    // output itself: a log opened for appending keeps its lines.
    void standard_output_by_name_appends_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addRow("/dev/stdout") << QStringLiteral("/dev/stdout");
        QTest::addRow("/dev/fd/1") << QStringLiteral("/dev/fd/1");
#ifdef Q_OS_LINUX
        QTest::addRow("/proc/self/fd/1") << QStringLiteral("/proc/self/fd/1");
#endif
    }
    void standard_output_by_name_appends()
    {
        QFETCH(QString, output);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString log = out.filePath(QStringLiteral("build.log"));
        const QByteArray earlier = "earlier lines\nof the build\n";
        QVERIFY(write_file(log, earlier));
        const ino_t inode = _inode(log);
        const QString png = out.filePath(QStringLiteral("07.png"));
        QVERIFY(!_rendered(png).isEmpty());

        const ToolRun run = run_levels_tool({RENDER, _level, OUTPUT, output}, {}, [&](QProcess &process) {
            process.setStandardOutputFile(log, QIODevice::Append);
        });
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(read_file(log), earlier + read_file(png));
        QCOMPARE(_inode(log), inode);
    }

    // A picture named by a path to standard error goes there, as to
    // standard output: a job that keeps standard output for its log can
    // pipe the picture from standard error.
    void standard_error_by_name_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addRow("/dev/stderr") << QStringLiteral("/dev/stderr");
        QTest::addRow("/dev/fd/2") << QStringLiteral("/dev/fd/2");
    }
    void standard_error_by_name()
    {
        QFETCH(QString, output);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString png = out.filePath(QStringLiteral("07.png"));
        const QByteArray picture = _rendered(png);
        QVERIFY(!picture.isEmpty());

        const ToolRun run = run_levels_tool({RENDER, _level, OUTPUT, output});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, picture);
    }

    // In a folder, a name taken by something that is not a regular file is
    // that picture's failure; the others are drawn, and nothing waits on a
    // pipe.
    void folder_names_taken_by_other_things()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString other = out.filePath(QStringLiteral("08.txt"));
        QVERIFY(write_file(other, _level_bytes()));
        const QString folder = out.filePath(QStringLiteral("previews"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(make_special(QStringLiteral("named pipe"), QDir(folder).filePath(QStringLiteral("07.png"))));

        const ToolRun run = run_levels_tool({RENDER, _level, other, OUTPUT, folder + QLatin1Char('/')});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err,
                 "razirava-levels: render: cannot write " + QFile::encodeName(folder)
                     + "/07.png: it is a named pipe, not a regular file\n");
        QCOMPARE(file_type(QDir(folder).filePath(QStringLiteral("07.png"))), mode_t(S_IFIFO));
        QVERIFY(!QImage(QDir(folder).filePath(QStringLiteral("08.png"))).isNull());
    }

    // A signal that ends the tool half-way through a picture (here the
    // file-size limit's own, at its default action) takes the temporary
    // file with it: only the old picture is there afterwards.
    void ended_by_a_signal_leaves_nothing()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString png = out.filePath(QStringLiteral("07.png"));
        const QByteArray before = _rendered(png);
        QVERIFY(!before.isEmpty());

        QProcess process;
        process.setChildProcessModifier(_file_size_limit<false>);
        process.start(LEVELS_TOOL_PATH, {RENDER, QStringLiteral("--board"), _level, OUTPUT, png});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(read_file(png), before);
        QCOMPARE(_others(out.path(), {QStringLiteral("07.png")}), QStringList());
    }
#endif

    // A folder given with its trailing slash is made when it is missing,
    // its parents too.
    void missing_folder_is_made()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString other = out.filePath(QStringLiteral("08.txt"));
        QVERIFY(write_file(other, _level_bytes()));
        const QString folder = out.filePath(QStringLiteral("new/previews"));

        const ToolRun run = run_levels_tool({RENDER, _level, other, OUTPUT, folder + QLatin1Char('/')});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("07.png"), QStringLiteral("08.png")}));
    }

    // The folders made are the ones mkdir -p makes: open to whom the umask
    // leaves them, so that the pictures in them can be served and looked at.
    void missing_folder_takes_the_usual_permissions()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString folder = out.filePath(QStringLiteral("new/previews"));
        const ToolRun run =
            run_levels_tool({RENDER, _level, OUTPUT, folder + QLatin1Char('/')}, {},
                            [](QProcess &process) { process.setChildProcessModifier([] { ::umask(022); }); });
        QCOMPARE(run.status, 0);
        for (const QString &made : {out.filePath(QStringLiteral("new")), folder}) {
            struct stat info = {};
            QVERIFY(::stat(QFile::encodeName(made).constData(), &info) == 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0755));
        }
#else
        QSKIP("Unix permissions");
#endif
    }

    // A folder that cannot be made is named with the reason, once, whether
    // a file stands on its way or at its own name.
    void folder_that_cannot_be_made_data()
    {
        QTest::addColumn<QString>("folder"); // under a file named "taken"
        QTest::addRow("a file on the way") << QStringLiteral("taken/previews/");
        QTest::addRow("a file at its name") << QStringLiteral("taken/");
    }
    void folder_that_cannot_be_made()
    {
        QFETCH(QString, folder);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QVERIFY(write_file(out.filePath(QStringLiteral("taken")), "a file, not a folder"));

        const QString output = out.filePath(folder);
        const ToolRun run = run_levels_tool({RENDER, _level, OUTPUT, output});
        QCOMPARE(run.status, 2);
        const QByteArray named = "razirava-levels: render: cannot make the folder " + QFile::encodeName(output) + ": ";
        QVERIFY2(run.err.startsWith(named), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
#ifdef Q_OS_UNIX
        QCOMPARE(run.err, named + qt_error_string(ENOTDIR).toUtf8() + '\n');
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsPictureWriting)
#include "test_levels_picture_writing.moc"
