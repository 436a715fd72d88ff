// razirava-levels: checks and draws Ostrawick level files from a shell or CI.
// Hands the arguments to the command they name. Checking makes no Qt
// application object, so it starts at once; neither command needs a display.

#include "check_command.h"
#include "command_line.h"
#include "git_setup_command.h"
#include "merge_command.h"
#include "render_command.h"
#include "resolve_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char *const PROGRAM_HELP =
    "Checks Ostrawick level files as the level editor reads them, or draws them\n"
    "as the editor shows them.\n"
    "\n"
    "Commands:\n"
    "  check    report what is wrong with each level, one finding per line\n"
    "  render   write a PNG picture of each level\n"
    "  merge    merge three versions of a level cell by cell (git's merge driver)\n"
    "  resolve  finish the merge of level files git left conflicted\n"
    "  git-setup  make git merge and diff level files with this program\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "'razirava-levels COMMAND --help' shows a command's options; razirava-levels(1)\n"
    "describes the rules, the output and the exit status.\n";

QByteArray _usage()
{
    using namespace ow::levels;
    return usage_lines({CHECK_SYNOPSIS, RENDER_SYNOPSIS, MERGE_SYNOPSIS, MERGE_DRIVER_SYNOPSIS, RESOLVE_SYNOPSIS,
                        GIT_SETUP_SYNOPSIS, "razirava-levels --help | --version"});
}

int _run(int &argc, char **argv, QIODevice &out, QIODevice &err)
{
    using namespace ow::levels;
    const QStringList arguments = command_line_arguments(argc, argv);
    QCommandLineParser parser;
    // Everything from the command on is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version_option(QStringLiteral("version"));
    parser.addOptions({help_option, version_option});
    if (!parser.parse(arguments))
        return usage_error(err, parser.errorText(), _usage());
    if (parser.isSet(help_option)) {
        out.write(_usage() + '\n' + PROGRAM_HELP);
        return 0;
    }
    if (parser.isSet(version_option)) {
        out.write(QByteArray(PROGRAM_NAME) + ' ' + RAZIRAVA_VERSION + '\n');
        return 0;
    }
    const QStringList command = parser.positionalArguments();
    if (command.isEmpty())
        return usage_error(err, QStringLiteral("no command given"), _usage());
    if (command.first() == QStringLiteral("check"))
        return run_check(command, out, err);
    if (command.first() == QStringLiteral("render")) {
        // Drawing finds the tile pictures beside the program, which only an
        // application object can tell; it is no GUI application, so no
        // display is needed.
        QCoreApplication application(argc, argv);
        return run_render(command, out, err);
    }
    if (command.first() == QStringLiteral("merge"))
        return run_merge(command, out, err);
    if (command.first() == QStringLiteral("resolve"))
        return run_resolve(command, out, err);
    if (command.first() == QStringLiteral("git-setup")) {
        // The drivers it registers run this program, whose path only an application object can tell.
        QCoreApplication application(argc, argv);
        return run_git_setup(command, out, err);
    }
    return usage_error(err, QStringLiteral("unknown command '%1'").arg(command.first()), _usage());
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // The same bytes on every platform: no LF turned into CR LF, and a PNG
    // written to standard output stays a PNG.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QFile out;
    QFile err;
    // Unbuffered: the commands collect what they write and write it in large pieces.
    out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(2, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return _run(argc, argv, out, err);
}
