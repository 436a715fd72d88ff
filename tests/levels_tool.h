#pragma once
// razirava-levels run as a shell or CI runs it: a real process, with no
// display or window system to reach, whatever the test's own environment.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

const QString LEVELS_TOOL_PATH = QStringLiteral(LEVELS_TOOL);

struct ToolRun {
    int status = -1; // -1 when it did not finish normally
    QByteArray out;
    QByteArray err;
};

// What a test changes about the process before it starts: where its
// standard output goes, limits and signals set in the child.
using ProcessSetup = std::function<void(QProcess &)>;

// Runs `program` (the tool unless another is given) in `folder` (the test's
// own when empty), so that reports name files as given.
inline ToolRun run_program(const QString &program, const QStringList &arguments, const QString &folder = {},
                           const ProcessSetup &setup = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (setup)
        setup(process);
    process.start(program, arguments);
    // A limit against a hung tool, not a speed requirement.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

inline ToolRun run_levels_tool(const QStringList &arguments, const QString &folder = {}, const ProcessSetup &setup = {})
{
    return run_program(LEVELS_TOOL_PATH, arguments, folder, setup);
}
