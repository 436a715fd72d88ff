#pragma once
// What every test class that works in real git repositories shares: git's
// environment made the test's own once, and a fresh home with a fresh
// repository for each test function, removed after it. A test class derives
// from it, calls repo(), and includes "moc_git_test_case.cpp" once.

#include "git_repository.h"

#include <QObject>
#include <QtTest>

#include <memory>

class GitTestCase : public QObject
{
    Q_OBJECT
public:
    // Without git installed, each test function is skipped when the class
    // needs git; otherwise it still gets a home of its own, for the tests
    // that run the tool without git.
    explicit GitTestCase(bool needs_git = true) : _needs_git(needs_git) {}

protected:
    bool have_git() const { return _have_git; }
    const GitRepository &repo() const { return *_repo; }

private Q_SLOTS:
    void initTestCase() { _have_git = isolate_git(); }

    void init()
    {
        if (_needs_git && !_have_git)
            QSKIP("git is not installed");
        _repo = std::make_unique<GitRepository>();
        QVERIFY(!repo().home().isEmpty());
        if (_have_git)
            QVERIFY(repo().ready());
    }

    // Qt cannot remove a name that is not UTF-8, which some tests make, so rm does.
    void cleanup()
    {
        if (_repo)
            run_program(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), repo().home()});
        _repo.reset();
    }

private:
    const bool _needs_git;
    bool _have_git = false;
    std::unique_ptr<GitRepository> _repo;
};
