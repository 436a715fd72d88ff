// Reports that a CI job prints or uploads, about files with hostile names:
// no name may forge a GitHub workflow command in a line, every SARIF URI is
// a valid reference that decodes back to the name, and GitLab places each
// finding by its path from the repository's root.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>
#include <cstring>
#include <optional>
#include <set>

namespace {

const QString CHECK = QStringLiteral("check");

// A level with no bear: one finding about the whole file, one with a place.
const QByteArray NO_BEAR = level_file_bytes({QStringLiteral("    G  D"), QString(28, QLatin1Char('*'))}) + "x\n";

// Whether GitHub's runner would take `line` for a workflow command: after
// leading white space (which it trims, Unicode's too) it starts with "::",
// or it holds the older form "##[" anywhere.
bool _is_workflow_command(const QByteArray &line)
{
    const QString text = QString::fromUtf8(line);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.mid(start).startsWith(QStringLiteral("::")) || line.contains("##[");
}

// The bytes a URI reference names, or nothing when it is not one of the two
// forms allowed: a relative-path reference (RFC 3986: no scheme, no
// authority, no ':' in its first segment), or a file: URI with an empty
// authority. Only unreserved characters, '/' and percent escapes appear, so
// this grammar is the whole of RFC 3986 for them.
std::optional<QByteArray> _decoded_uri(const QByteArray &uri)
{
    const bool file = uri.startsWith("file:///");
    const QByteArray path = file ? uri.mid(7) : uri;
    if (!file && (path.isEmpty() || path.startsWith('/')))
        return std::nullopt;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char ch = path[i];
        if (ch == '%') {
            if (i + 2 >= path.size() || !std::isxdigit(uchar(path[i + 1])) || !std::isxdigit(uchar(path[i + 2])))
                return std::nullopt;
            i += 2;
        } else if (!std::isalnum(uchar(ch)) && !std::strchr("-._~/", ch)) {
            return std::nullopt;
        }
    }
    return QByteArray::fromPercentEncoding(path);
}

#ifdef Q_OS_UNIX
// Names made of the pieces that have broken reports: workflow command
// openers, URI delimiters, spaces, characters outside ASCII, a leading ':'.
// The same names in every run (a fixed seed), many of them.
QList<QByteArray> _hostile_names()
{
    const QList<QByteArray> pieces{"::",  "##[",      "%",
                                   "%25", "#",        "?",
                                   " ",   "\xC3\xA9", "\xE3\x80\x80",
                                   ":",   "[",        "]",
                                   "@",   "a",        ".",
                                   "..",  "warning",  "error file=x",
                                   "\t",  "+",        "\xF0\x9F\x90\xBB",
                                   "&",   "=",        ";",
                                   ","};
    QRandomGenerator random(20270101);
    std::set<QByteArray> names{"::warning::x.txt",
                               "::stop-commands::token",
                               "##[group]x.txt",
                               " ::error::x",
                               ":notes.txt",
                               "\xE3\x80\x80::x.txt",
                               "#x?y%z.txt",
                               ":",
                               " :"};
    while (names.size() < 120) {
        QByteArray name;
        const int count = 1 + random.bounded(5);
        for (int k = 0; k < count; ++k)
            name += pieces[random.bounded(int(pieces.size()))];
        if (!name.startsWith('.')) // the shell's * passes no hidden file
            names.insert(name);
    }
    return {names.begin(), names.end()};
}
#endif

} // namespace

class TestLevelsReportSafety : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;
    QList<QByteArray> _names;

    // The tool as a shell runs it, with every hostile file as an argument,
    // by its bytes: relative, absolute, and absolute with a leading "//".
    ToolRun _check_all(const QStringList &options, const QString &form)
    {
        QString script = QStringLiteral("cd \"$1\" && shift && exec \"$0\" check \"$@\" -- ");
        script += form == QStringLiteral("relative") ? QStringLiteral("*")
            : form == QStringLiteral("absolute")     ? QStringLiteral("\"$PWD\"/*")
                                                     : QStringLiteral("/\"$PWD\"/*");
        return run_program(QStringLiteral("sh"),
                           QStringList{QStringLiteral("-c"), script, LEVELS_TOOL_PATH, _dir->path()} + options);
    }

private slots:
    void initTestCase()
    {
#ifndef Q_OS_UNIX
        QSKIP("names as bytes, made and passed by a Unix shell");
#else
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _names = _hostile_names();
        for (const QByteArray &name : std::as_const(_names)) {
            const QByteArray path = QFile::encodeName(_dir->path()) + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY2(fd >= 0, name.constData());
            QCOMPARE(::write(fd, NO_BEAR.constData(), size_t(NO_BEAR.size())), ssize_t(NO_BEAR.size()));
            ::close(fd);
        }
#endif
    }
    void cleanupTestCase()
    {
        // QTemporaryDir finds every name it made, being given bytes back by the system.
        _dir.reset();
    }

    // check's lines, merge's conflict lines: no name opens a workflow command.
    void lines_forge_no_workflow_command_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("relative names") << QStringLiteral("relative");
        QTest::newRow("absolute names") << QStringLiteral("absolute");
    }
    void lines_forge_no_workflow_command()
    {
        QFETCH(QString, form);
        const ToolRun run = _check_all({}, form);
        QCOMPARE(run.status, 1);
        const QList<QByteArray> lines = run.out.split('\n');
        QVERIFY(lines.size() > _names.size());
        for (const QByteArray &line : lines)
            QVERIFY2(!_is_workflow_command(line), line.constData());
    }

    // How the defused names read: the same file, said plainly.
    void defused_names_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("::warning::") << QByteArray("::warning::x.txt") << QByteArray("./::warning::x.txt");
        QTest::newRow("a space first") << QByteArray(" ::error::x") << QByteArray("./ ::error::x");
        QTest::newRow("ideographic space first")
            << QByteArray("\xE3\x80\x80::x.txt") << QByteArray("./\xE3\x80\x80::x.txt");
        QTest::newRow("##[ inside") << QByteArray("##[group]x.txt") << QByteArray("\\043#[group]x.txt");
        QTest::newRow("a colon, no command") << QByteArray(":notes.txt") << QByteArray(":notes.txt");
        // The colon after the name makes the second.
        QTest::newRow("a colon alone") << QByteArray(":") << QByteArray("./:");
        QTest::newRow("a space and a colon") << QByteArray(" :") << QByteArray("./ :");
    }
    void defused_names()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, printed);
        const ToolRun run =
            run_program(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && exec \"$0\" check -- \"$2\""),
                         LEVELS_TOOL_PATH, _dir->path(), QString::fromUtf8(name)});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.startsWith(printed + ": error: "), run.out.constData());
    }

    // merge's conflicts name OUT the same way.
    void merge_conflicts_forge_no_workflow_command()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray base = level_file_bytes({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))});
        QByteArray ours = base;
        QByteArray theirs = base;
        ours[29 * 5 + 3] = '|';
        theirs[29 * 5 + 3] = '*';
        QVERIFY(write_file(dir.filePath(QStringLiteral("base.txt")), base));
        QVERIFY(write_file(dir.filePath(QStringLiteral("ours.txt")), ours));
        QVERIFY(write_file(dir.filePath(QStringLiteral("theirs.txt")), theirs));
        const ToolRun run = run_levels_tool({QStringLiteral("merge"), QStringLiteral("base.txt"),
                                             QStringLiteral("ours.txt"), QStringLiteral("theirs.txt"),
                                             QStringLiteral("-o"), QStringLiteral("::warning::##[x].txt")},
                                            dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("./::warning::\\043#[x].txt:6:4: error: (3, 5) was changed on both sides"),
                 run.err.constData());
    }

    // Every artifact location is a valid URI reference that names the file
    // it came from, byte for byte, and never a host.
    void sarif_uris_decode_to_the_names_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("relative names") << QStringLiteral("relative");
        QTest::newRow("absolute names") << QStringLiteral("absolute");
        QTest::newRow("names starting with //") << QStringLiteral("double slash");
    }
    void sarif_uris_decode_to_the_names()
    {
        QFETCH(QString, form);
        const ToolRun run = _check_all({QStringLiteral("--format"), QStringLiteral("sarif")}, form);
        QCOMPARE(run.status, 1);
        QJsonParseError error;
        const QJsonDocument log = QJsonDocument::fromJson(run.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QByteArray folder = QFile::encodeName(_dir->path());
        const QByteArray prefix = form == QStringLiteral("relative") ? QByteArray()
            : form == QStringLiteral("absolute")                     ? folder + '/'
                                                                     : '/' + folder + '/';
        std::set<QByteArray> expected;
        for (const QByteArray &name : std::as_const(_names))
            expected.insert(prefix + name);
        std::set<QByteArray> seen;
        for (const QJsonValue result : log.object()[QStringLiteral("runs")][0][QStringLiteral("results")].toArray()) {
            const QByteArray uri = result[QStringLiteral("locations")][0][QStringLiteral("physicalLocation")]
                                         [QStringLiteral("artifactLocation")][QStringLiteral("uri")]
                                             .toString()
                                             .toUtf8();
            const std::optional<QByteArray> name = _decoded_uri(uri);
            QVERIFY2(name, uri.constData());
            QVERIFY2(expected.count(*name), (uri + " -> " + *name).constData());
            QCOMPARE(uri.startsWith("file:"), form != QStringLiteral("relative"));
            seen.insert(*name);
        }
        QCOMPARE(seen.size(), expected.size());
    }

    // GitLab's path is the one from the root of the work tree, however the
    // file is named and wherever the run starts; the fingerprint with it.
    void gitlab_paths_from_the_root_data()
    {
        QTest::addColumn<bool>("repository");
        QTest::addColumn<QString>("folder"); // where check runs, under the root
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("clone"); // the root's name
        for (const bool repository : {true, false}) {
            const char *where = repository ? "in git" : "outside git";
            QTest::addRow("%s, plain", where) << repository << QString() << QStringLiteral("levels/x.txt")
                                              << QStringLiteral("levels/x.txt") << QStringLiteral("clone");
            QTest::addRow("%s, ./", where) << repository << QString() << QStringLiteral("./levels/x.txt")
                                           << QStringLiteral("levels/x.txt") << QStringLiteral("clone");
            QTest::addRow("%s, absolute", where) << repository << QString() << QStringLiteral("ROOT/levels/x.txt")
                                                 << QStringLiteral("levels/x.txt") << QStringLiteral("clone");
            QTest::addRow("%s, ../", where)
                << repository << QStringLiteral("levels") << QStringLiteral("../levels/./x.txt")
                << (repository ? QStringLiteral("levels/x.txt") : QStringLiteral("x.txt")) << QStringLiteral("clone");
        }
        QTest::newRow("in git, from a subfolder") << true << QStringLiteral("levels") << QStringLiteral("x.txt")
                                                  << QStringLiteral("levels/x.txt") << QStringLiteral("clone");
        // The root's own name is taken as git gives it, blanks and all.
        QTest::newRow("in git, a clone whose name ends in a blank")
            << true << QString() << QStringLiteral("levels/x.txt") << QStringLiteral("levels/x.txt")
            << QStringLiteral("clone ");
    }
    void gitlab_paths_from_the_root()
    {
        QFETCH(bool, repository);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, clone);
        if (repository && QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            QSKIP("git is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QDir(dir.path()).canonicalPath() + QLatin1Char('/') + clone;
        QVERIFY(QDir().mkpath(root + QStringLiteral("/levels")));
        QVERIFY(write_file(root + QStringLiteral("/levels/x.txt"), NO_BEAR));
        if (repository)
            QCOMPARE(run_program(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")}, root).status,
                     0);
        const auto check = [&](const QString &where, const QString &file) {
            return run_levels_tool({CHECK, QStringLiteral("--format"), QStringLiteral("gitlab"), file},
                                   where.isEmpty() ? root : root + QLatin1Char('/') + where, [&](QProcess &process) {
                                       // No repository above the test's folder is looked for.
                                       QProcessEnvironment env = process.processEnvironment();
                                       env.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), dir.path());
                                       process.setProcessEnvironment(env);
                                   });
        };
        const ToolRun run = check(folder, QString(name).replace(QStringLiteral("ROOT"), root));
        QCOMPARE(run.status, 1);
        const QJsonArray report = QJsonDocument::fromJson(run.out).array();
        QVERIFY(!report.isEmpty());
        for (const QJsonValue issue : report)
            QCOMPARE(issue[QStringLiteral("location")][QStringLiteral("path")].toString(), path);
        // The same finding of the same file, named plainly from the root.
        const ToolRun plain = check(path == QStringLiteral("x.txt") ? QStringLiteral("levels") : QString(), path);
        const QJsonArray expected = QJsonDocument::fromJson(plain.out).array();
        QCOMPARE(report.size(), expected.size());
        for (qsizetype i = 0; i < report.size(); ++i)
            QCOMPARE(report[i][QStringLiteral("fingerprint")].toString(),
                     expected[i][QStringLiteral("fingerprint")].toString());
    }
};

QTEST_GUILESS_MAIN(TestLevelsReportSafety)
#include "test_levels_report_safety.moc"
