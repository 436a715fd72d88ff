// razirava-levels check and resolve on levels git holds as unmerged in the
// ways a team meets them after the first week: markers longer than seven, a
// criss-cross merge whose base git made conflicted itself, a sparse
// checkout, a resolve that git's lock stopped half-way (or that meets it
// held a moment), a conflicted level deleted in the work tree, a level with
// its executable bit, one that is a link on one side. Real git in a
// repository of the test's own.

#include "git_test_case.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QByteArray BASE = sound_level();

// `level` with the given cells changed.
constexpr auto _with = &with_cells;

// Ours and theirs changed one row in different cells: git's line merge
// conflicts, the cell merge is clean.
const QByteArray OURS = _with(BASE, {{3, 5, '*'}});
const QByteArray THEIRS = _with(BASE, {{20, 5, '|'}});
const QByteArray MERGED = _with(BASE, {{3, 5, '*'}, {20, 5, '|'}});

const QString LEVEL = QStringLiteral("levels/level.txt");

QString _shell_quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace

class TestLevelsUnmerged : public GitTestCase
{
    Q_OBJECT
private:
    ToolRun _tool(const QStringList &arguments, const ProcessSetup &setup = {}) const
    {
        return repo().tool(arguments, {}, setup);
    }
    // Git's exit status for the merge of LEVEL, by git's line merge.
    int _merge(const QByteArray &base, const QByteArray &ours, const QByteArray &theirs) const
    {
        return repo().merge_files({{LEVEL, base}}, {{LEVEL, ours}}, {{LEVEL, theirs}}).status;
    }
    bool _staged_as(const QByteArray &content) const
    {
        return repo().unmerged().isEmpty()
            && repo().git({QStringLiteral("show"), QLatin1Char(':') + LEVEL}).out == content;
    }

private Q_SLOTS:

    void longer_markers_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("conflict-marker-size=12") << 12;
        QTest::newRow("conflict-marker-size=32") << 32;
    }

    // With a conflict-marker-size attribute (and no driver), git's markers
    // are that long: check gives the one conflict finding, resolve merges
    // the level from the index, the textconv shows git's text as it is.
    void longer_markers()
    {
        QFETCH(int, size);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"),
                             "levels/*.txt conflict-marker-size=" + QByteArray::number(size) + '\n')
                && repo().commit_all(QStringLiteral("attributes")));
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        const QByteArray conflicted = read_file(repo().path(LEVEL));
        QVERIFY2(conflicted.contains('\n' + QByteArray(size, '<') + " HEAD\n")
                     && conflicted.contains('\n' + QByteArray(size, '=') + '\n'),
                 conflicted);

        const ToolRun check = _tool({QStringLiteral("check"), LEVEL});
        QVERIFY2(check.out.startsWith("levels/level.txt:6:1: error: git merge conflict marker: ")
                     && check.out.endsWith("[conflict-marker]\n") && check.out.count('\n') == 1,
                 check.out);
        QCOMPARE(check.status, 1);
        const ToolRun textconv = _tool({QStringLiteral("diff"), QStringLiteral("--textconv"), LEVEL});
        QCOMPARE(textconv.out, conflicted);
        QCOMPARE(textconv.status, 0);

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QCOMPARE(read_file(repo().path(LEVEL)), MERGED);
        QVERIFY(_staged_as(MERGED));
    }

    // A version the index names that git cannot give (its object lost from
    // a damaged repository): resolve says which, as trouble, and leaves the
    // file and the index as they were; it never merges without it.
    void version_git_cannot_give()
    {
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        const QByteArray conflicted = read_file(repo().path(LEVEL));
        const QByteArray theirs =
            repo().git({QStringLiteral("rev-parse"), QStringLiteral(":3:") + LEVEL}).out.trimmed();
        QCOMPARE(theirs.size(), 40);
        const QString object = repo().path(QStringLiteral(".git/objects/") + QString::fromLatin1(theirs.left(2))
                                           + QLatin1Char('/') + QString::fromLatin1(theirs.mid(2)));
        QVERIFY(QFile::setPermissions(object, QFile::ReadOwner | QFile::WriteOwner) && QFile::remove(object));

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.out, QByteArray());
        QCOMPARE(resolve.err,
                 "razirava-levels: resolve: levels/level.txt: git cat-file did not give version " + theirs + '\n');
        QCOMPARE(resolve.status, 2);
        QCOMPARE(read_file(repo().path(LEVEL)), conflicted);
        QVERIFY(repo().unmerged().endsWith("\tlevels/level.txt\n"));
    }

    // Two merges of A and B, one on each branch, each keeping its own side
    // of a conflicting cell, then a merge of the two: git's base (stage 1)
    // is its own line merge of the two bases, markers and all. Resolve
    // cannot merge from it and says why; the file stays as git left it.
    void criss_cross_base_is_conflicted()
    {
        QVERIFY(repo().commit(LEVEL, BASE, QStringLiteral("base")));
        const QByteArray a = _with(BASE, {{3, 5, '|'}});
        const QByteArray b = _with(BASE, {{3, 5, '*'}});
        const auto merge = [&](const QString &branch) {
            return repo().git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-edit"), branch});
        };
        QVERIFY(repo().switch_to(QStringLiteral("a"), true) && repo().commit(LEVEL, a, QStringLiteral("a")));
        QVERIFY(repo().switch_to(QStringLiteral("main")) && repo().switch_to(QStringLiteral("b"), true)
                && repo().commit(LEVEL, b, QStringLiteral("b")));
        QVERIFY(repo().switch_to(QStringLiteral("a")) && repo().switch_to(QStringLiteral("ab"), true));
        QCOMPARE(merge(QStringLiteral("b")).status, 1);
        QVERIFY(repo().commit(LEVEL, _with(a, {{9, 9, '|'}}), QStringLiteral("ab")));
        QVERIFY(repo().switch_to(QStringLiteral("b")) && repo().switch_to(QStringLiteral("ba"), true));
        QCOMPARE(merge(QStringLiteral("a")).status, 1);
        QVERIFY(repo().commit(LEVEL, _with(b, {{10, 10, '*'}}), QStringLiteral("ba")));
        QVERIFY(repo().switch_to(QStringLiteral("ab")));
        QCOMPARE(merge(QStringLiteral("ba")).status, 1);
        const QByteArray base = repo().git({QStringLiteral("show"), QStringLiteral(":1:") + LEVEL}).out;
        QVERIFY2(base.contains("<<<<<<<"), base);
        const QByteArray conflicted = read_file(repo().path(LEVEL));

        const QByteArray left =
            "levels/level.txt: left as git left it: git's base version holds conflict markers "
            "itself: the merge bases disagree on the level (a criss-cross merge), and git "
            "merged them line by line into the base; merge the level by hand, then git add "
            "it\n";
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("resolve")}, QStringList{QStringLiteral("resolve"), LEVEL}}) {
            const ToolRun resolve = _tool(arguments);
            QCOMPARE(resolve.out, left);
            QCOMPARE(resolve.err, QByteArray());
            QCOMPARE(resolve.status, 1);
        }
        QCOMPARE(read_file(repo().path(LEVEL)), conflicted);
        QVERIFY(repo().unmerged().endsWith("\tlevels/level.txt\n"));
    }

    // A sparse checkout of docs/ alone: git puts the conflicted level in the
    // work tree all the same, and stages it only when asked with --sparse.
    void stages_in_a_sparse_checkout()
    {
        QVERIFY(repo().write(QStringLiteral("docs/notes.md"), "notes\n"));
        QVERIFY(repo().commit(LEVEL, BASE, QStringLiteral("base")));
        QVERIFY(repo().switch_to(QStringLiteral("theirs"), true) && repo().commit(LEVEL, THEIRS, QStringLiteral("t")));
        QVERIFY(repo().switch_to(QStringLiteral("main")) && repo().commit(LEVEL, OURS, QStringLiteral("o")));
        QCOMPARE(repo().git({QStringLiteral("sparse-checkout"), QStringLiteral("set"), QStringLiteral("docs")}).status,
                 0);
        QVERIFY(!QFileInfo::exists(repo().path(LEVEL)));
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs")}).status, 1);
        QVERIFY(QFileInfo::exists(repo().path(LEVEL)));

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QVERIFY(_staged_as(MERGED));
    }

    // Git's message when it refuses is passed on whole, however many lines
    // it wraps it over, without its hints, whether they follow it or come
    // first (as git's hint about a hook it ignored does).
    void passes_on_gits_whole_message_data()
    {
        QTest::addColumn<QByteArray>("said"); // on git's standard error, as printf's format
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("wrapped, a hint after")
            << QByteArray(
                   "The following paths are refused, in a message\\nthat git wrapped.\\nlevels/level.txt\\n"
                   "hint: Use the --some option.\\n")
            << QByteArray("The following paths are refused, in a message that git wrapped. levels/level.txt");
        QTest::newRow("hints first") << QByteArray(
            "hint: The hook was ignored because it is not set as executable.\\n"
            "hint: You can disable this warning.\\nfatal: Unable to write new index file\\n")
                                     << QByteArray("Unable to write new index file");
    }
    void passes_on_gits_whole_message()
    {
        QFETCH(QByteArray, said);
        QFETCH(QByteArray, message);
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        const QString bin = repo().home_path(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(
            write_file(bin + QStringLiteral("/git"),
                       "#!/bin/sh\ncase \" $* \" in *\" add \"*)\n  printf '" + said + "' >&2\n  exit 1;;\nesac\nexec '"
                           + QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("git"))) + "' \"$@\"\n"));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/git"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const ToolRun resolve = _tool({QStringLiteral("resolve")}, [&](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
            process.setProcessEnvironment(env);
        });
        QCOMPARE(resolve.err,
                 "razirava-levels: resolve: levels/level.txt: merged cleanly and written, but not staged: git: "
                     + message + '\n');
        QCOMPARE(resolve.status, 2);
    }

    // A lock on git's index stops resolve after it wrote the merged level;
    // once the lock is gone, resolve stages that level, which is the clean
    // merge of the index to the byte. A fix of the designer's is not.
    void stages_what_a_stopped_resolve_wrote()
    {
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        const QString lock = repo().path(QStringLiteral(".git/index.lock"));
        QVERIFY(write_file(lock, QByteArray()));
        ToolRun resolve = _tool({QStringLiteral("resolve")});
        QVERIFY2(resolve.err.startsWith("razirava-levels: resolve: levels/level.txt: merged cleanly and written, but "
                                        "not staged: git: Unable to create '"),
                 resolve.err);
        QCOMPARE(resolve.status, 2);
        QCOMPARE(read_file(repo().path(LEVEL)), MERGED);
        QVERIFY(!repo().unmerged().isEmpty());
        QVERIFY(QFile::remove(lock));

        resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QVERIFY(_staged_as(MERGED));
    }

    // Another git holds index.lock for a moment when resolve stages (an
    // editor's git status in the background): git refuses at once, and
    // resolve asks again rather than leave the level unstaged.
    void waits_for_the_index_lock()
    {
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        // A git on PATH before the real one: the first time it is asked to
        // add, it takes the index's lock as another git would, lets the real
        // git meet it, then lets it go.
        const QString real_git = _shell_quoted(QStandardPaths::findExecutable(QStringLiteral("git")));
        const QString bin = repo().home_path(QStringLiteral("fake bin"));
        const QString met = _shell_quoted(repo().home_path(QStringLiteral("met")));
        QVERIFY(QDir().mkpath(bin));
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "for argument; do\n"
                                   "  if [ \"$argument\" = add ] && [ ! -e %1 ]; then\n"
                                   "    lock=$(%2 rev-parse --git-path index.lock)\n"
                                   "    : > \"$lock\"\n"
                                   "    %2 \"$@\" 2> %1\n"
                                   "    status=$?\n"
                                   "    cat %1 >&2\n"
                                   "    rm -f \"$lock\"\n"
                                   "    exit $status\n"
                                   "  fi\n"
                                   "done\n"
                                   "exec %2 \"$@\"\n")
                                   .arg(met, real_git);
        QVERIFY(write_file(bin + QStringLiteral("/git"), script.toUtf8()));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/git"), QFile::ReadOwner | QFile::ExeOwner));
        const ToolRun resolve = _tool({QStringLiteral("resolve")}, [&bin](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
            process.setProcessEnvironment(env);
        });
        QVERIFY2(read_file(repo().home_path(QStringLiteral("met"))).contains("index.lock"),
                 read_file(repo().home_path(QStringLiteral("met"))).constData());
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QVERIFY(_staged_as(MERGED));
    }

    void keeps_what_was_changed_with_the_markers_in_data()
    {
        QTest::addColumn<QByteArray>("after"); // the marker line the changed line follows
        QTest::newRow("a row after the conflict") << QByteArray(">>>>>>> ");
        QTest::newRow("ours within the conflict") << QByteArray("<<<<<<< ");
        QTest::newRow("theirs within the conflict") << QByteArray("=======");
    }

    // The designer changed a cell of the file git left, markers and all:
    // that is work the merge of the index would write over, so the file is
    // left as it is (its conflicts listed), not rewritten.
    void keeps_what_was_changed_with_the_markers_in()
    {
        QFETCH(QByteArray, after);
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        QList<QByteArray> lines = read_file(repo().path(LEVEL)).split('\n');
        qsizetype at = 0;
        while (at < lines.size() && !lines[at].startsWith(after))
            ++at;
        QVERIFY(at + 1 < lines.size());
        lines[at + 1][0] = lines[at + 1][0] == '#' ? '*' : '#';
        const QByteArray edited = lines.join('\n');
        QVERIFY(write_file(repo().path(LEVEL), edited));
        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QVERIFY2(resolve.out.endsWith("levels/level.txt: holds git's conflict markers and changes made since the "
                                      "merge, which the merge of git's index would write over: left as it is; finish "
                                      "it by hand, then git add it\n"),
                 resolve.out);
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(repo().path(LEVEL)), edited);
        QVERIFY(!repo().unmerged().isEmpty());
    }

    // Git left its markers around the first row, and ours starts with a
    // byte-order mark (an editor on Windows wrote it): git's file as it is,
    // merged, not taken for one changed since.
    void merges_markers_around_a_byte_order_mark()
    {
        const QByteArray bom = "\xEF\xBB\xBF";
        QCOMPARE(_merge(bom + BASE, bom + _with(BASE, {{3, 0, '*'}}), bom + _with(BASE, {{20, 0, '|'}})), 1);
        QVERIFY(read_file(repo().path(LEVEL)).startsWith("<<<<<<< HEAD\n" + bom));
        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
    }

    // A level with its executable bit set (copied from a FAT stick or out of
    // a zip made on Windows, as often as not) is a file like any other: git
    // gives it mode 100755, and resolve merges it cell by cell and stages it
    // with its mode.
    void merges_an_executable_level()
    {
        QVERIFY(repo().write(LEVEL, BASE));
        const QString path = repo().path(LEVEL);
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
        QCOMPARE(repo().git({QStringLiteral("add"), QStringLiteral("--chmod=+x"), QStringLiteral("--"), LEVEL}).status,
                 0);
        QCOMPARE(repo().merge(LEVEL, BASE, OURS, THEIRS).status, 1);
        QVERIFY2(repo().unmerged().startsWith("100755 "), repo().unmerged());
        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: merged cell by cell and staged\n"));
        QCOMPARE(resolve.status, 0);
        QCOMPARE(read_file(path), MERGED);
        QVERIFY(_staged_as(MERGED));
        const QByteArray staged =
            repo().git({QStringLiteral("ls-files"), QStringLiteral("-s"), QStringLiteral("--"), LEVEL}).out;
        QVERIFY2(staged.startsWith("100755 "), staged);
    }

    // Git's index holds the level as a file on two sides and as a symbolic
    // link on the third (an older git's merge, or a tool that wrote the
    // stages): resolve, asked for the file, leaves it and says why.
    void leaves_a_level_that_is_a_link_on_one_side()
    {
        QVERIFY(repo().commit(LEVEL, BASE, QStringLiteral("base")));
        QVERIFY(repo().write(LEVEL, OURS));
        QVERIFY(repo().write(QStringLiteral("target"), "levels/other.txt"));
        const auto blob = [this](const QString &name) {
            return repo()
                .git({QStringLiteral("hash-object"), QStringLiteral("-w"), QStringLiteral("--"), name})
                .out.trimmed();
        };
        QByteArray stages = "0 0000000000000000000000000000000000000000\t" + LEVEL.toUtf8() + '\n';
        stages += "100644 " + repo().git({QStringLiteral("rev-parse"), QStringLiteral("HEAD:") + LEVEL}).out.trimmed()
            + " 1\t" + LEVEL.toUtf8() + '\n';
        stages += "100644 " + blob(LEVEL) + " 2\t" + LEVEL.toUtf8() + '\n';
        stages += "120000 " + blob(QStringLiteral("target")) + " 3\t" + LEVEL.toUtf8() + '\n';
        QVERIFY(QFile::remove(repo().path(QStringLiteral("target"))));
        QProcess index;
        index.setWorkingDirectory(repo().top());
        index.start(QStringLiteral("git"), {QStringLiteral("update-index"), QStringLiteral("--index-info")});
        QVERIFY(index.waitForStarted());
        index.write(stages);
        index.closeWriteChannel();
        QVERIFY(index.waitForFinished() && index.exitCode() == 0);
        QVERIFY2(repo().unmerged().contains("120000 "), repo().unmerged());

        const ToolRun resolve = _tool({QStringLiteral("resolve"), LEVEL});
        QCOMPARE(resolve.out, QByteArray("levels/level.txt: left as git left it: not a file on every side\n"));
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(repo().path(LEVEL)), OURS);
        QVERIFY(repo().unmerged().contains("120000 "));
    }

    void stages_what_a_stopped_resolve_wrote_only_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("the merge with another cell changed") << _with(MERGED, {{0, 10, '|'}});
        QTest::newRow("ours") << OURS;
    }

    // The file holds no markers but is not the clean merge: someone's work,
    // left as it is, unstaged.
    void stages_what_a_stopped_resolve_wrote_only()
    {
        QFETCH(QByteArray, file);
        QCOMPARE(_merge(BASE, OURS, THEIRS), 1);
        QVERIFY(write_file(repo().path(LEVEL), file));
        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.out,
                 QByteArray("levels/level.txt: no conflict between the versions in git's index; the "
                            "file has no conflict markers and is left as it is: check it, then git add "
                            "it\n"));
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(repo().path(LEVEL)), file);
        QVERIFY(!repo().unmerged().isEmpty());
    }

    void makes_a_deleted_level_again_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("crlf"); // ours with CR LF line ends, the base and theirs with LF
        QTest::newRow("the level") << LEVEL << THEIRS
                                   << QByteArray("levels/level.txt: merged cell by cell and staged\n") << 0 << false;
        QTest::newRow("its folder") << QStringLiteral("levels") << THEIRS
                                    << QByteArray("levels/level.txt: merged cell by cell and staged\n") << 0 << false;
        // With no file to take them from, the line ends are ours.
        QTest::newRow("the level, ours with CR LF")
            << LEVEL << THEIRS << QByteArray("levels/level.txt: merged cell by cell and staged\n") << 0 << true;
        QTest::newRow("with a conflict")
            << LEVEL << _with(BASE, {{3, 5, '|'}})
            << QByteArray(
                   "levels/level.txt:6:4: error: (3, 5) was changed on both sides: empty in the base, brick "
                   "in ours, ladder in theirs; the merge keeps ours [merge-conflict]\n"
                   "levels/level.txt: merged cell by cell with 1 conflict (ours kept there); not staged: fix "
                   "it, then git add it\n")
            << 1 << false;
    }

    // A level git left conflicted, deleted in the work tree (by hand, by a
    // tool that threw the garbled file away): resolve makes it again from
    // the index, says so, and stages it when the merge is clean.
    void makes_a_deleted_level_again()
    {
        QFETCH(QString, deleted);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, report);
        QFETCH(int, status);
        QFETCH(bool, crlf);
        const auto lines = [crlf](const QByteArray &text) { return crlf ? crlf_lines(text) : text; };
        QCOMPARE(_merge(BASE, lines(OURS), theirs), 1);
        QVERIFY(QFileInfo(repo().path(deleted)).isDir() ? QDir(repo().path(deleted)).removeRecursively()
                                                        : QFile::remove(repo().path(deleted)));
        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out,
                 "levels/level.txt: deleted in the work tree; made again from the versions in git's "
                 "index\n"
                     + report);
        QCOMPARE(resolve.status, status);
        const QByteArray merged = lines(status == 0 ? MERGED : OURS);
        QCOMPARE(read_file(repo().path(LEVEL)), merged);
        if (status == 0)
            QVERIFY(_staged_as(merged));
        else
            QVERIFY(repo().unmerged().endsWith("\tlevels/level.txt\n"));
    }
};

QTEST_GUILESS_MAIN(TestLevelsUnmerged)
#include "moc_git_test_case.cpp"
#include "test_levels_unmerged.moc"
