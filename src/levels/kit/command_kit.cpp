#include "command_kit.h"

#include "output_stream.h"

namespace ow::levels {

const char *const PROGRAM_NAME = "razirava-levels";

const Command *find_command(const QString &name)
{
    for (const Command &command : commands())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

QByteArray usage_lines(const QList<const char *> &synopses)
{
    QByteArray lines;
    for (const char *synopsis : synopses)
        lines += (lines.isEmpty() ? "Usage: " : "   or: ") + QByteArray(synopsis) + '\n';
    return lines;
}

int usage_error(QIODevice &err, const QString &problem, const QByteArray &usage, const char *command)
{
    const QByteArray help = command ? QByteArray(command) + " --help" : QByteArray("--help");
    err.write(QByteArray(PROGRAM_NAME) + ": " + problem.toUtf8() + '\n' + usage + "Try '" + PROGRAM_NAME + ' ' + help
              + "' for more information.\n");
    return 2;
}

QByteArray error_line(const char *command, const QByteArray &message)
{
    QByteArray line = QByteArray(PROGRAM_NAME) + ": ";
    if (command)
        line += QByteArray(command) + ": ";
    return line + message + '\n';
}

int report_error(QIODevice &err, const char *command, const QByteArray &message)
{
    err.write(error_line(command, message));
    return 2;
}

int report_error(const CommandCall &call, const QByteArray &message)
{
    return report_error(call.err, call.command.name, message);
}

CommandOptions::CommandOptions(const CommandCall &call, const char *help)
    : _call(call), _help(help), _help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")})
{
    _parser.addOption(_help_option);
}

void CommandOptions::add(const QList<QCommandLineOption> &options)
{
    _parser.addOptions(options);
}

std::optional<int> CommandOptions::parse()
{
    if (!_parser.parse(_call.arguments))
        return usage_error(_parser.errorText());
    if (_parser.isSet(_help_option))
        return write_output(_call, usage_lines({_call.command.synopsis}) + _help, "the help");
    return std::nullopt;
}

int CommandOptions::usage_error(const QString &problem) const
{
    return levels::usage_error(_call.err, problem, usage_lines({_call.command.synopsis}), _call.command.name);
}

} // namespace ow::levels
