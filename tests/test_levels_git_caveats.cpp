// What git does around the merge driver that a designer would not guess,
// shown with real git in a repository of the test's own, and said where
// users look: merge --help, resolve --help, the manual and the README.

#include "git_test_case.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString LEVEL = QStringLiteral("levels/level.txt");

const QByteArray BASE = sound_level();

constexpr auto _with = &with_cells;

// A text as a reader sees it: the manual's requests and escapes gone, every
// run of white space one space, so that a phrase is found across lines.
QString _as_read(QString text)
{
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\(lq"), QStringLiteral("\""))
        .replace(QStringLiteral("\\(rq"), QStringLiteral("\""))
        .replace(QStringLiteral("\\(aq"), QStringLiteral("'"));
    text.replace(QRegularExpression(QStringLiteral("^\\.[A-Z]+ ?"), QRegularExpression::MultilineOption), QString());
    text.remove(QLatin1Char('"')).remove(QLatin1Char('`'));
    return text.simplified();
}

} // namespace

class TestLevelsGitCaveats : public GitTestCase
{
    Q_OBJECT
private:
    // git-setup's driver for levels/*.txt, committed.
    bool _set_up() const
    {
        return repo().tool({QStringLiteral("git-setup"), QStringLiteral("levels/*.txt")}).status == 0
            && repo().commit_all(QStringLiteral("attributes"));
    }
    // Commits `base` on main, then each branch's version on a branch of its
    // own from there, then `main` on main.
    bool _branches(const QByteArray &main, const QList<std::pair<QString, QByteArray>> &branches) const
    {
        if (!repo().commit(LEVEL, BASE, QStringLiteral("base")))
            return false;
        for (const auto &[branch, level] : branches)
            if (!repo().switch_to(branch, true) || !repo().commit(LEVEL, level, branch)
                || !repo().switch_to(QStringLiteral("main")))
                return false;
        return repo().commit(LEVEL, main, QStringLiteral("main"));
    }
    QByteArray _level() const { return read_file(repo().path(LEVEL)); }

private Q_SLOTS:

    void documented_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("phrases");
        const QStringList x_option{QStringLiteral("-X theirs")};
        const QStringList octopus{QStringLiteral("octopus"), QStringLiteral("-s resolve"),
                                  QStringLiteral("one branch at a time")};
        const QStringList rebase{QStringLiteral("rebased onto"), QStringLiteral("teammate's cell")};
        const QStringList hooks{QStringLiteral("pre-merge-commit"), QStringLiteral("cherry-pick"),
                                QStringLiteral(" am")};
        for (const char *place : {"merge --help", "resolve --help", "man page", "README"}) {
            QTest::addRow("-X, %s", place) << QString::fromLatin1(place) << x_option;
            QTest::addRow("octopus and -s resolve, %s", place) << QString::fromLatin1(place) << octopus;
            QTest::addRow("ours in a rebase, %s", place) << QString::fromLatin1(place) << rebase;
            QTest::addRow("the hooks, %s", place) << QString::fromLatin1(place) << hooks;
        }
    }

    // What the cases below show is said in every place a user looks.
    void documented()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, phrases);
        QString text;
        if (place.endsWith(QStringLiteral("--help")))
            text = QString::fromUtf8(repo().tool(place.split(QLatin1Char(' '))).out);
        else
            text =
                QString::fromUtf8(read_file(QString::fromUtf8(place == QStringLiteral("README") ? README : MAN_PAGE)));
        QVERIFY(!text.isEmpty());
        text = _as_read(text);
        for (const QString &phrase : phrases)
            QVERIFY2(text.contains(phrase), qPrintable(QStringLiteral("%1 does not say '%2'").arg(place, phrase)));
    }

    // -X theirs never reaches a merge driver: the conflicting cell keeps ours.
    void x_theirs_keeps_ours()
    {
        QVERIFY(_set_up());
        QVERIFY(_branches(_with(BASE, {{3, 5, '*'}}), {{QStringLiteral("theirs"), _with(BASE, {{3, 5, '|'}})}}));
        const ToolRun git = repo().git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("-X"),
                                        QStringLiteral("theirs"), QStringLiteral("theirs")});
        QCOMPARE(git.status, 1);
        QVERIFY2(git.err.contains("brick in ours, ladder in theirs; the merge keeps ours [merge-conflict]"), git.err);
        QCOMPARE(_level(), _with(BASE, {{3, 5, '*'}}));
    }

    // Rebasing my branch onto main: ours is main, the teammate's work.
    void ours_in_a_rebase_is_upstream()
    {
        QVERIFY(_set_up());
        QVERIFY(_branches(_with(BASE, {{3, 5, '*'}}), {{QStringLiteral("mine"), _with(BASE, {{3, 5, '|'}})}}));
        QVERIFY(repo().switch_to(QStringLiteral("mine")));
        const ToolRun git = repo().git({QStringLiteral("rebase"), QStringLiteral("main")});
        QVERIFY(git.status != 0);
        QVERIFY2(git.err.contains("brick in ours, ladder in theirs; the merge keeps ours [merge-conflict]"), git.err);
        QCOMPARE(_level(), _with(BASE, {{3, 5, '*'}})); // main's brick, not my ladder
    }

    void no_driver_data()
    {
        QTest::addColumn<QStringList>("merge");
        QTest::newRow("octopus") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("-s resolve") << QStringList{QStringLiteral("-s"), QStringLiteral("resolve"),
                                                   QStringLiteral("a")};
    }

    // Edits to different cells of one row, which the driver merges cleanly:
    // these strategies never run it, and git's line merge does not manage.
    void no_driver()
    {
        QFETCH(QStringList, merge);
        QVERIFY(_set_up());
        const QByteArray main = _with(BASE, {{20, 5, '|'}});
        QVERIFY(_branches(
            main,
            {{QStringLiteral("a"), _with(BASE, {{3, 5, '*'}})}, {QStringLiteral("b"), _with(BASE, {{10, 10, '*'}})}}));
        const ToolRun git = repo().git(QStringList{QStringLiteral("merge"), QStringLiteral("--no-edit")} + merge);
        QVERIFY(git.status != 0);
        QVERIFY2(!git.err.contains("razirava-levels") && !git.out.contains("razirava-levels"), git.err + git.out);
        if (merge.size() == 2)
            QCOMPARE(_level(), main); // the octopus gave up and put everything back
        else
            QVERIFY2(_level().contains("<<<<<<<"), _level());
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitCaveats)
#include "moc_git_test_case.cpp"
#include "test_levels_git_caveats.moc"
