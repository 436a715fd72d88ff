// razirava-levels review in real git repositories: which changes each form
// of REVISIONS shows, the status and pictures of added, deleted, renamed and
// modified levels (each picture pixel for pixel what render writes for the
// same version), a subfolder with PATHs, other layouts of git, names no
// page may show raw and the Markdown summary. Where the page and summary
// go, and every error path, are test_levels_review_outputs'.

#include "git_test_case.h"
#include "review_page_reading.h"

#include <QImage>
#include <QTest>

using namespace review_reading;

namespace {

const QString OUT = QStringLiteral("-o");
const QString PAGE = QStringLiteral("review.html");

QStringList _sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

class TestLevelsReview : public GitTestCase
{
    Q_OBJECT

    ToolRun _sh(const QString &script, const QString &folder = {}) const
    {
        return run_program(QStringLiteral("sh"), {QStringLiteral("-c"), script},
                           folder.isEmpty() ? repo().top() : folder);
    }

    QByteArray _page() const { return read_file(repo().path(PAGE)); }

    // main: a.txt and b.txt; topic from there changes a.txt; main then
    // breaks b.txt; topic is checked out with a.txt changed again, uncommitted.
    void _two_branches() const
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("a.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("b.txt"), two_candy_level()));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().switch_to(QStringLiteral("topic"), true));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), longer_level(), QStringLiteral("topic")));
        QVERIFY(repo().switch_to(QStringLiteral("main")));
        QVERIFY(repo().commit(QStringLiteral("b.txt"), broken_level(), QStringLiteral("main")));
        QVERIFY(repo().switch_to(QStringLiteral("topic")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), two_candy_level()));
    }

    // One commit to the next: kept.txt modified, gone.txt deleted, moved.txt
    // renamed, new.txt added broken, and a README that is no
    // level; notes.md is outside the level patterns.
    void _every_status() const
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("kept.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("gone.txt"), two_candy_level()));
        QVERIFY(repo().write(QStringLiteral("moved.txt"), longer_level()));
        QVERIFY(repo().write(QStringLiteral("README.txt"), "Levels by the team.\nSee the credits.\n"));
        QVERIFY(repo().write(QStringLiteral("notes.md"), "draft\n"));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("kept.txt"), longer_level()));
        QVERIFY(QFile::remove(repo().path(QStringLiteral("gone.txt"))));
        QVERIFY(QFile::rename(repo().path(QStringLiteral("moved.txt")), repo().path(QStringLiteral("renamed.txt"))));
        // Far from every level that goes, so that git takes it for no rename.
        QVERIFY(repo().write(QStringLiteral("new.txt"), broken_level().chopped(29 * 16) + filled_rows(16)));
        QVERIFY(repo().write(QStringLiteral("README.txt"), "Levels by the team.\nSee <the> credits & more.\n"));
        QVERIFY(repo().write(QStringLiteral("notes.md"), "final\n"));
        QVERIFY(repo().commit_all(QStringLiteral("two")));
    }

private slots:
    void revision_forms_data()
    {
        QTest::addColumn<QStringList>("revisions");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<int>("status");
        const QString a = QStringLiteral("a.txt");
        const QString b = QStringLiteral("b.txt");
        // The work tree's a.txt has two candies, the same as b.txt before main broke it.
        QTest::newRow("none: the work tree against HEAD") << QStringList() << QStringList{a} << 0;
        QTest::newRow("A: the work tree against A") << QStringList{QStringLiteral("main")} << QStringList{a, b} << 0;
        QTest::newRow("A..B") << QStringList{QStringLiteral("main..topic")} << QStringList{a, b} << 0;
        QTest::newRow("A B") << QStringList{QStringLiteral("main"), QStringLiteral("topic")} << QStringList{a, b} << 0;
        QTest::newRow("..B: from HEAD") << QStringList{QStringLiteral("..main")} << QStringList{a, b} << 1;
        QTest::newRow("A...B: from the merge base")
            << QStringList{QStringLiteral("main...topic")} << QStringList{a} << 0;
        QTest::newRow("B...A: the other side") << QStringList{QStringLiteral("topic...main")} << QStringList{b} << 1;
        QTest::newRow("A...: to HEAD") << QStringList{QStringLiteral("main...")} << QStringList{a} << 0;
    }

    void revision_forms()
    {
        QFETCH(QStringList, revisions);
        QFETCH(QStringList, levels);
        QFETCH(int, status);
        _two_branches();
        const ToolRun run = repo().tool(QStringList{QStringLiteral("review")} << revisions << OUT << PAGE);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(_sorted(level_names(_page())), levels);
        QCOMPARE(run.status, status);
    }

    // Each status with its pictures: an added level only after, a deleted
    // one only before; the summary counts them and lists the worse first.
    void every_status()
    {
        _every_status();
        const ToolRun run = repo().tool({QStringLiteral("review"), QStringLiteral("HEAD~..HEAD"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 1); // new.txt was added broken
        const QByteArray html = _page();
        QVERIFY(html.contains("4 levels changed: 1 added, 1 modified, 1 renamed, 1 deleted; 1 got worse."));
        QCOMPARE(summary_names(html).front(), QStringLiteral("new.txt"));
        QMap<QString, PageLevel> by_name;
        for (const PageLevel &level : page_levels(html))
            by_name.insert(level.name, level);
        QCOMPARE(by_name.keys(),
                 (QStringList{QStringLiteral("gone.txt"), QStringLiteral("kept.txt"), QStringLiteral("new.txt"),
                              QStringLiteral("renamed.txt")}));
        const PageLevel &added = by_name[QStringLiteral("new.txt")];
        QCOMPARE(added.status, QStringLiteral("added"));
        QVERIFY(added.worse);
        QCOMPARE(added.captions(), (QStringList{QStringLiteral("After"), QStringLiteral("No run after")}));
        QCOMPARE(added.verdict, QStringLiteral("none \u2192 not finishable: unreachable-candy at (7, 0) and 1 more"));
        // Its text alternative says what the frames stand for.
        QVERIFY2(added.picture(QStringLiteral("No run after"))
                     ->alt.endsWith(QStringLiteral(" the cells its errors name framed in magenta: unreachable-candy at "
                                                   "(7, 0), unreachable-door at (9, 0)")),
                 qPrintable(added.picture(QStringLiteral("No run after"))->alt));
        const PageLevel &deleted = by_name[QStringLiteral("gone.txt")];
        QCOMPARE(deleted.status, QStringLiteral("deleted"));
        QVERIFY(!deleted.worse);
        QCOMPARE(deleted.captions(), (QStringList{QStringLiteral("Before"), QStringLiteral("Run before")}));
        QCOMPARE(deleted.verdict, QStringLiteral("finishable in 8 moves \u2192 none"));
        const PageLevel &renamed = by_name[QStringLiteral("renamed.txt")];
        QVERIFY2(renamed.status.startsWith(QStringLiteral("renamed from moved.txt (")), qPrintable(renamed.status));
        const PageLevel &kept = by_name[QStringLiteral("kept.txt")];
        QCOMPARE(kept.status, QStringLiteral("modified"));
        QCOMPARE(kept.verdict, QStringLiteral("finishable in 6 moves \u2192 finishable in 10 moves"));
        QCOMPARE(kept.captions(),
                 (QStringList{QStringLiteral("Before"), QStringLiteral("After"), QStringLiteral("Run before"),
                              QStringLiteral("Run after")}));
        QVERIFY(html.contains("3 cells changed"));
        // The README is listed with its change, escaped; notes.md is not under the patterns.
        QVERIFY(html.contains("<h3>README.txt</h3>"));
        QVERIFY(html.contains("+ See &lt;the&gt; credits &amp; more."));
        QVERIFY(!html.contains("notes.md"));
        QVERIFY(html.contains("1 changed file is outside the level patterns"));
        for (const PageLevel &level : by_name)
            for (const PagePicture &picture : level.pictures) {
                QCOMPARE(picture.image.size(), picture.shown * 2);
                QVERIFY(picture.alt.startsWith(level.name + QLatin1Char(' ')));
            }
    }

    // The findings of check on each side, as new, fixed and kept: the same
    // rule at the same cell is kept, at another cell new.
    void findings_new_fixed_kept()
    {
        const QByteArray stranded = broken_level(); // the candy at (7, 0) and the door out of reach
        QByteArray noted = stranded;
        noted.replace(29 * 4, 29, "    x" + QByteArray(23, ' ') + '\n'); // a short line with a character skipped
        QByteArray two_bears = stranded;
        two_bears.replace(12, 1, "P");
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("kept.txt"), stranded));
        QVERIFY(repo().write(QStringLiteral("fixed.txt"), stranded));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("kept.txt"), noted));
        QVERIFY(repo().write(QStringLiteral("fixed.txt"), two_bears));
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 1);
        QMap<QString, QMap<QString, QStringList>> rules;
        for (const PageLevel &level : page_levels(_page()))
            rules.insert(level.name, level.finding_rules);
        const QStringList stranding{QStringLiteral("unreachable-candy"), QStringLiteral("unreachable-door")};
        QCOMPARE(rules[QStringLiteral("kept.txt")][QStringLiteral("kept")], stranding);
        QCOMPARE(rules[QStringLiteral("kept.txt")][QStringLiteral("new")],
                 (QStringList{QStringLiteral("skipped-character"), QStringLiteral("shape")}));
        QCOMPARE(rules[QStringLiteral("kept.txt")][QStringLiteral("fixed")], QStringList());
        // The second bear moves Verify Level's start: the candy at (7, 0) is
        // reached and one at (4, 0) is not, another cell.
        QCOMPARE(rules[QStringLiteral("fixed.txt")][QStringLiteral("fixed")], stranding);
        QCOMPARE(rules[QStringLiteral("fixed.txt")][QStringLiteral("new")],
                 (QStringList{QStringLiteral("bear"), QStringLiteral("unreachable-candy"), QStringLiteral("bear")}));
        QCOMPARE(rules[QStringLiteral("fixed.txt")][QStringLiteral("kept")], QStringList());
    }

    // A side that cannot be read as a level is said so, and has no picture;
    // a level that becomes one got worse. A binary file under the patterns
    // is listed, its bytes not shown.
    void sides_that_cannot_be_read_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after"); // what the level becomes; empty: a symbolic link
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<bool>("committed"); // the change a commit's rather than the work tree's
        const QStringList finishable{QStringLiteral("Before"), QStringLiteral("Run before")};
        QTest::newRow("not UTF-8") << finishable_level() << finishable_level().replace(0, 1, "\xff")
                                   << QStringLiteral("finishable in 6 moves \u2192 unreadable: ") << finishable
                                   << false;
        QTest::newRow("too large") << finishable_level() << QByteArray(2 * 1024 * 1024, '*')
                                   << QStringLiteral("finishable in 6 moves \u2192 unreadable: it is larger than 1 MiB")
                                   << finishable << false;
        QTest::newRow("a symbolic link") << finishable_level() << QByteArray()
                                         << QStringLiteral("finishable in 6 moves \u2192 unreadable: a symbolic link")
                                         << finishable << false;
        // Worse for the new error, with no run lost.
        QTest::newRow("not UTF-8, from a level that could not be finished")
            << broken_level() << broken_level().replace(0, 1, "\xff")
            << QStringLiteral("not finishable: unreachable-candy at (7, 0) and 1 more \u2192 unreadable: ")
            << QStringList{QStringLiteral("Before")} << false;
        // Read from git's objects, not from the disk.
        QTest::newRow("too large, in a commit")
            << finishable_level() << QByteArray(2 * 1024 * 1024, '*')
            << QStringLiteral("finishable in 6 moves \u2192 unreadable: it is larger than 1 MiB") << finishable << true;
    }

    void sides_that_cannot_be_read()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, verdict);
        QFETCH(QStringList, pictures);
        QFETCH(bool, committed);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("level.txt"), before));
        QVERIFY(repo().write(QStringLiteral("data.txt"), QByteArray("\0\1\2 binary", 9)));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        if (after.isEmpty())
            QVERIFY(QFile::remove(repo().path(QStringLiteral("level.txt")))
                    && QFile::link(QStringLiteral("data.txt"), repo().path(QStringLiteral("level.txt"))));
        else
            QVERIFY(repo().write(QStringLiteral("level.txt"), after));
        QVERIFY(repo().write(QStringLiteral("data.txt"), QByteArray("\0\1\3 <b>", 8)));
        QStringList review{QStringLiteral("review"), OUT, PAGE};
        if (committed) {
            QVERIFY(repo().commit_all(QStringLiteral("two")));
            review << QStringLiteral("HEAD~1") << QStringLiteral("HEAD");
        }
        const ToolRun run = repo().tool(review);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 1);
        const QByteArray html = _page();
        const QList<PageLevel> levels = page_levels(html);
        QCOMPARE(levels.size(), 1);
        QVERIFY2(levels.front().verdict.startsWith(verdict), qPrintable(levels.front().verdict));
        QVERIFY(levels.front().worse);
        QCOMPARE(levels.front().captions(), pictures);
        QCOMPARE(levels.front().finding_rules[QStringLiteral("new")], QStringList{QStringLiteral("unreadable")});
        QVERIFY(html.contains("<h3>data.txt</h3>\n<p>modified</p>\n<p>A binary file.</p>"));
        QVERIFY(!html.contains("<b>"));
    }

    // A run picture with nothing to frame says why under it, in the words
    // render --route says it in.
    void no_run_says_why()
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), QByteArray(finishable_level()).replace('D', ' ')));
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, PAGE});
        QCOMPARE(run.status, 1);
        const QList<PageLevel> levels = page_levels(_page());
        QCOMPARE(levels.size(), 1);
        const PagePicture *picture = levels.front().picture(QStringLiteral("No run after"));
        QVERIFY(picture);
        QCOMPARE(picture->caption,
                 QStringLiteral("No run after, the level has no door; there must be exactly one [door]"));
        QVERIFY2(
            picture->alt.endsWith(QStringLiteral("no run, and no cell to frame; the level has no door; there must be "
                                                 "exactly one [door]")),
            qPrintable(picture->alt));
    }

    // Every picture is what render, render --diff and render --route write
    // for the same version at twice the cell size.
    void pictures_are_render_s_data()
    {
        QTest::addColumn<QStringList>("size");
        QTest::addColumn<int>("picture_cell");
        QTest::newRow("the default") << QStringList() << 40;
        QTest::newRow("7, drawn at 14") << QStringList{QStringLiteral("--cell-size"), QStringLiteral("7")} << 14;
        QTest::newRow("1, drawn at 2") << QStringList{QStringLiteral("--cell-size"), QStringLiteral("1")} << 2;
    }

    void pictures_are_render_s()
    {
        QFETCH(QStringList, size);
        QFETCH(int, picture_cell);
        _every_status();
        const ToolRun run =
            repo().tool(QStringList{QStringLiteral("review")} << size << QStringLiteral("HEAD~..HEAD") << OUT << PAGE);
        QCOMPARE(run.status, 1);
        // Each version as render reads it, from git.
        const auto version = [&](const QString &revision, const QString &path) {
            const QString file = repo().home_path(QString(revision).replace(QLatin1Char('~'), QLatin1Char('-'))
                                                  + QLatin1Char('-') + path);
            if (!write_file(file, repo().git({QStringLiteral("show"), revision + QLatin1Char(':') + path}).out))
                return QString();
            return file;
        };
        const auto rendered = [&](const QStringList &arguments) {
            const QString png = repo().home_path(QStringLiteral("rendered.png"));
            const ToolRun render = repo().tool(
                QStringList{QStringLiteral("render"), QStringLiteral("--cell-size"), QString::number(picture_cell)}
                << arguments << OUT << png);
            return render.status == 0 ? QImage(png).convertToFormat(QImage::Format_ARGB32) : QImage();
        };
        const QString before = QStringLiteral("HEAD~");
        const QString after = QStringLiteral("HEAD");
        int compared = 0;
        for (const PageLevel &level : page_levels(_page())) {
            const QString old_path =
                level.name == QStringLiteral("renamed.txt") ? QStringLiteral("moved.txt") : level.name;
            for (const PagePicture &picture : level.pictures) {
                QImage expected;
                const QString old_file = version(before, old_path);
                const QString new_file = version(after, level.name);
                if (picture.caption == QStringLiteral("Before"))
                    expected = rendered({old_file});
                else if (picture.caption == QStringLiteral("After") && level.status == QStringLiteral("added"))
                    expected = rendered({new_file});
                else if (picture.caption.startsWith(QStringLiteral("After,")))
                    expected = rendered({QStringLiteral("--diff"), old_file, new_file});
                else if (picture.caption == QStringLiteral("Run before"))
                    expected = rendered({QStringLiteral("--route"), old_file});
                else
                    expected = rendered({QStringLiteral("--route"), new_file});
                QVERIFY2(!expected.isNull(), qPrintable(level.name + QLatin1Char(' ') + picture.caption));
                QVERIFY2(picture.image.convertToFormat(QImage::Format_ARGB32) == expected,
                         qPrintable(level.name + QLatin1Char(' ') + picture.caption));
                ++compared;
            }
        }
        QCOMPARE(compared, 2 + 2 + 4 + 3); // added, deleted, modified, renamed (the same run)
    }

    // From a subfolder, PATHs are pathspecs relative to it; the page names
    // files from the top, as git diff does.
    void subfolder_and_paths()
    {
        // Patterns with a folder: they match only paths from the top.
        QVERIFY(
            repo().write(QStringLiteral(".gitattributes"), "/pack/*.txt diff=razirava\n/other/*.txt diff=razirava\n"));
        QVERIFY(repo().write(QStringLiteral("pack/one.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("other/two.txt"), finishable_level()));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("pack/one.txt"), longer_level()));
        QVERIFY(repo().write(QStringLiteral("other/two.txt"), longer_level()));
        const QString pack = repo().path(QStringLiteral("pack"));
        const QString page = repo().path(QStringLiteral("pack/page.html"));
        ToolRun run =
            repo().tool({QStringLiteral("review"), OUT, page, QStringLiteral("--"), QStringLiteral(".")}, pack);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(level_names(read_file(page)), QStringList{QStringLiteral("pack/one.txt")});
        run = repo().tool({QStringLiteral("review"), OUT, page}, pack);
        QCOMPARE(run.status, 0);
        QCOMPARE(_sorted(level_names(read_file(page))),
                 (QStringList{QStringLiteral("other/two.txt"), QStringLiteral("pack/one.txt")}));
        // "--" as the value of -o is the page's name, not the end of the options.
        run = repo().tool({QStringLiteral("review"), OUT, QStringLiteral("--"), QStringLiteral("HEAD")}, pack);
        QCOMPARE(run.status, 0);
        QCOMPARE(level_names(read_file(repo().path(QStringLiteral("pack/--")))).size(), 2);
    }

    // Wherever git's work tree is: a linked worktree, and GIT_DIR with
    // GIT_WORK_TREE from inside the work tree and from outside it.
    void where_git_is_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("a linked worktree") << QStringLiteral("linked");
        QTest::newRow("GIT_DIR from a subfolder") << QStringLiteral("inside");
        QTest::newRow("GIT_DIR from outside the work tree") << QStringLiteral("outside");
    }

    void where_git_is()
    {
        QFETCH(QString, layout);
        // A pattern with a folder, which only a path from the top matches.
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), "/pack/*.txt diff=razirava\n"));
        QVERIFY(repo().write(QStringLiteral("pack/one.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("sub/notes"), "notes\n"));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QString top = repo().top();
        if (layout == QStringLiteral("linked")) {
            top = repo().home_path(QStringLiteral("linked"));
            QCOMPARE(repo()
                         .git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), top,
                               QStringLiteral("-b"), QStringLiteral("side")})
                         .status,
                     0);
        }
        QVERIFY(write_file(top + QStringLiteral("/pack/one.txt"), longer_level()));
        const QString folder = layout == QStringLiteral("outside") ? repo().home() : top + QStringLiteral("/sub");
        const QString page = repo().home_path(PAGE);
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, page}, folder, [&](QProcess &process) {
            if (layout == QStringLiteral("linked"))
                return;
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("GIT_DIR"), repo().path(QStringLiteral(".git")));
            env.insert(QStringLiteral("GIT_WORK_TREE"), repo().top());
            process.setProcessEnvironment(env);
        });
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QList<PageLevel> levels = page_levels(read_file(page));
        QCOMPARE(levels.size(), 1);
        QCOMPARE(levels.front().name, QStringLiteral("pack/one.txt"));
        QCOMPARE(levels.front().verdict, QStringLiteral("finishable in 6 moves \u2192 finishable in 10 moves"));
    }

    // Settings of git's that change what git diff prints, or run a program
    // for it, change nothing on the page and run nothing.
    void whatever_git_is_set_to_data()
    {
        QTest::addColumn<QStringList>("setting");
        QTest::newRow("diff.relative") << QStringList{QStringLiteral("diff.relative"), QStringLiteral("true")};
        QTest::newRow("core.abbrev") << QStringList{QStringLiteral("core.abbrev"), QStringLiteral("7")};
        QTest::newRow("color.diff") << QStringList{QStringLiteral("color.diff"), QStringLiteral("always")};
        QTest::newRow("diff.external") << QStringList{QStringLiteral("diff.external"),
                                                      QStringLiteral("touch ../external-ran")};
        QTest::newRow("a textconv") << QStringList{QStringLiteral("diff.razirava.textconv"),
                                                   QStringLiteral("touch ../textconv-ran; cat")};
        QTest::newRow("diff.renames off") << QStringList{QStringLiteral("diff.renames"), QStringLiteral("false")};
    }

    void whatever_git_is_set_to()
    {
        QFETCH(QStringList, setting);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("pack/one.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("pack/two.txt"), two_candy_level()));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("pack/one.txt"), longer_level()));
        QCOMPARE(
            repo().git({QStringLiteral("mv"), QStringLiteral("pack/two.txt"), QStringLiteral("pack/moved.txt")}).status,
            0);
        QCOMPARE(repo().git(QStringList{QStringLiteral("config")} << setting).status, 0);
        const QString page = repo().home_path(PAGE);
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, page}, repo().path(QStringLiteral("pack")));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QMap<QString, QString> statuses;
        for (const PageLevel &level : page_levels(read_file(page)))
            statuses.insert(level.name, level.status);
        QCOMPARE(statuses.keys(), (QStringList{QStringLiteral("pack/moved.txt"), QStringLiteral("pack/one.txt")}));
        QCOMPARE(statuses[QStringLiteral("pack/moved.txt")],
                 QStringLiteral("renamed from pack/two.txt (100% similar)"));
        QCOMPARE(QDir(repo().home()).entryList({QStringLiteral("*-ran")}, QDir::Files), QStringList());
        QCOMPARE(QDir(repo().top()).entryList({QStringLiteral("*-ran")}, QDir::Files), QStringList());
    }

    // Names that hold markup, quotes, a newline and a byte that is not
    // UTF-8 are shown readably and escaped, on the page and in the summary.
    void hostile_names_data()
    {
        QTest::addColumn<QString>("name");     // as sh's printf writes it
        QTest::addColumn<QString>("shown");    // on the page
        QTest::addColumn<QByteArray>("table"); // in the Markdown summary
        QTest::newRow("markup") << QStringLiteral("<b>bold & <script>x.txt")
                                << QStringLiteral("<b>bold & <script>x.txt")
                                << QByteArray("\\<b\\>bold \\& \\<script\\>x\\.txt");
        QTest::newRow("quotes") << QStringLiteral("\"a\" 'b'.txt") << QStringLiteral("\"a\" 'b'.txt")
                                << QByteArray("\\\"a\\\" \\'b\\'\\.txt");
        QTest::newRow("table syntax") << QStringLiteral("a | b `c` *d*.txt") << QStringLiteral("a | b `c` *d*.txt")
                                      << QByteArray("a \\| b \\`c\\` \\*d\\*\\.txt");
        QTest::newRow("a newline") << QStringLiteral("two\\nlines.txt") << QStringLiteral("two\\nlines.txt")
                                   << QByteArray("two\\\\nlines\\.txt");
        QTest::newRow("not UTF-8") << QStringLiteral("caf\\351.txt") << QStringLiteral("caf\\xE9.txt")
                                   << QByteArray("caf\\\\xE9\\.txt");
        QTest::newRow("a backslash") << QStringLiteral("back\\\\slash.txt") << QStringLiteral("back\\\\slash.txt")
                                     << QByteArray("back\\\\\\\\slash\\.txt");
    }

    void hostile_names()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QByteArray, table);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("level"), finishable_level()));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        // The name through printf, so that a newline and other bytes reach the file system.
        const QString quoted =
            QLatin1Char('\'') + QString(name).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + QLatin1Char('\'');
        QCOMPARE(_sh(QStringLiteral("n=$(printf %1; printf x) && n=${n%x} && git mv level \"$n\"").arg(quoted)).status,
                 0);
        QVERIFY(repo().commit_all(QStringLiteral("renamed")));
        const QString summary = repo().home_path(QStringLiteral("summary.md"));
        QVERIFY(write_file(summary, "Earlier step.\n"));
        const ToolRun run = repo().tool({QStringLiteral("review"), QStringLiteral("HEAD~"), QStringLiteral("HEAD"),
                                         QStringLiteral("--summary"), summary, OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QByteArray html = _page();
        QCOMPARE(level_names(html), QStringList{shown});
        QCOMPARE(summary_names(html), QStringList{shown});
        // Only the page's own markup: no tag from a name.
        QVERIFY(!html.contains("<b>"));
        QVERIFY(!html.contains("<script"));
        QVERIFY(QString::fromUtf8(html).isValidUtf16()
                && !QString::fromUtf8(html).contains(QChar::ReplacementCharacter));
        const QByteArray markdown = read_file(summary);
        QVERIFY2(markdown.startsWith("Earlier step.\n## Level review"), markdown.constData());
        QVERIFY2(markdown.contains("\n| " + table + " | renamed from level \\(100\\% similar\\) | "),
                 markdown.constData());
        // One line per row: the table holds together.
        QList<QByteArray> rows;
        for (const QByteArray &line : markdown.split('\n'))
            if (line.startsWith("| "))
                rows << line;
        QCOMPARE(rows.size(), 2);
        for (const QByteArray &row : rows)
            QCOMPARE(row.count('|') - row.count("\\|"), 5);
    }
};

QTEST_GUILESS_MAIN(TestLevelsReview)
#include "test_levels_review.moc"
#include "moc_git_test_case.cpp"
