// razirava-levels: checks and draws Ostrawick level files from a shell or CI.
// Hands the arguments to the command they name (the table in
// command_table.cpp). Only commands that need it get a Qt application
// object, so the others start at once; none needs a display.

#include "command_kit.h"
#include "command_line.h"
#include "output_stream.h"
#include "standard_streams.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace ow::levels;

const char *const PROGRAM_OPTIONS =
    "Options:\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "'razirava-levels COMMAND --help' shows a command's options; razirava-levels(1)\n"
    "describes the rules, the output and the exit status.\n";

QByteArray _usage()
{
    QList<const char *> synopses;
    for (const Command &command : commands())
        synopses << command.synopsis;
    synopses << "razirava-levels --help | --version";
    return usage_lines(synopses);
}

QByteArray _program_help()
{
    qsizetype width = 0;
    for (const Command &command : commands())
        width = std::max(width, qsizetype(qstrlen(command.name)));
    QByteArray list = "Commands:\n";
    for (const Command &command : commands())
        list += "  " + QByteArray(command.name).leftJustified(width + 3) + command.summary + '\n';
    return _usage() + '\n' + PROGRAM_INTRO + '\n' + list + '\n' + PROGRAM_OPTIONS;
}

int _run(int &argc, char **argv, QIODevice &out, QIODevice &err)
{
    const QStringList arguments = command_line_arguments(argc, argv);
    QCommandLineParser parser;
    // Everything from the command on is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version_option(QStringLiteral("version"));
    parser.addOptions({help_option, version_option});
    if (!parser.parse(arguments))
        return usage_error(err, parser.errorText(), _usage());
    if (parser.isSet(help_option))
        return write_output(out, err, nullptr, _program_help(), "the help");
    if (parser.isSet(version_option))
        return write_output(out, err, nullptr, QByteArray(PROGRAM_NAME) + ' ' + RAZIRAVA_VERSION + '\n', "the version");
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usage_error(err, QStringLiteral("no command given"), _usage());
    const Command *command = find_command(words.first());
    if (!command)
        return usage_error(err, QStringLiteral("unknown command '%1'").arg(words.first()), _usage());
    // No GUI application even then, so no display is needed.
    std::optional<QCoreApplication> application;
    if (command->needs_application)
        application.emplace(argc, argv);
    // Memory that runs out where a command does not expect it (a limit
    // such as ulimit -v) is an error of the command, not an abort.
    try {
        return command->run(CommandCall{*command, words, out, err});
    } catch (const std::bad_alloc &) {
        return report_error(err, command->name, "out of memory");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    ow::levels::hold_closed_standard_streams();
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
