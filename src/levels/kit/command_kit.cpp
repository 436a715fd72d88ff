/*
 * Gives the commands one way to be found by name, to print usage, errors and help, and to read
 * their options. Help and option parsing both draw on the command's table entry. A command
 * constructs CommandOptions, asks for each option it reads, then calls parse(), which first checks
 * those requests against the table and only then looks at the arguments. A status from parse()
 * ends the command; errors give 2.
 */
#include "command_kit.h"

#include "output_stream.h"

#include <algorithm>

namespace ow::levels {

const char *const PROGRAM_NAME = "razirava-levels";

// The name must match exactly, case included; null means there is no such command.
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
    // Both prefixes are seven characters wide, so the synopses line up.
    for (const char *synopsis : synopses)
        lines += (lines.isEmpty() ? "Usage: " : "   or: ") + QByteArray(synopsis) + '\n';
    return lines;
}

// `usage` must end with a line end, since the "Try" line follows it directly. A null `command`
// points the user to the program's own --help instead of a command's.
int usage_error(QIODevice &err, const QString &problem, const QByteArray &usage, const char *command)
{
    const QByteArray help = command ? QByteArray(command) + " --help" : QByteArray("--help");
    err.write(QByteArray(PROGRAM_NAME) + ": " + problem.toUtf8() + '\n' + usage + "Try '" + PROGRAM_NAME + ' ' + help
              + "' for more information.\n");
    return 2;
}

// A null `command` leaves only the program's name before the message.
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

namespace {

// The help column: where an option's words start, as in the program's own
// help, unless a longer name and value push it right.
constexpr qsizetype HELP_COLUMN = 15;
// A name and value longer than this stand on a line of their own, their
// words on the lines below, so that one long option does not squeeze the
// words of all the others.
constexpr qsizetype LONGEST_BESIDE = 16;
// The "Exit status:" sentence is broken before this column.
constexpr qsizetype STATUS_WIDTH = 75;

QByteArray _option_names(const CommandOption &option)
{
    QByteArray names(option.names);
    if (option.value)
        names += ' ' + QByteArray(option.value);
    return names;
}

// Turns "-h, --help" into "h" and "help", the form QCommandLineOption takes. The names must be
// separated by exactly a comma and one space.
QStringList _names_without_dashes(const char *names)
{
    QStringList list;
    for (const QString &name : QString::fromUtf8(names).split(QStringLiteral(", ")))
        list << name.mid(name.startsWith(QStringLiteral("--")) ? 2 : 1);
    return list;
}

QByteArray _options_block(const std::vector<CommandOption> &options)
{
    // Added here for every command, as the CommandOptions constructor adds the same option to the
    // parser.
    const CommandOption help_option{"-h, --help", nullptr, "show this help"};
    std::vector<CommandOption> all = options;
    all.push_back(help_option);
    qsizetype column = HELP_COLUMN;
    // Two spaces stand before the names and at least two after. Names of 11 characters just fit
    // column 15 and names of 16 push it to 20; longer ones have no say.
    for (const CommandOption &option : all)
        if (const qsizetype size = _option_names(option).size(); size <= LONGEST_BESIDE)
            column = std::max(column, 2 + size + 2);
    const QByteArray indent(column, ' ');
    QByteArray block = "Options:\n";
    for (const CommandOption &option : all) {
        const QByteArray names = "  " + _option_names(option);
        // Names of 17 characters would need column 21, beyond the widest possible, so they always
        // get their own line.
        block += names.size() + 2 <= column ? names.leftJustified(column) : names + '\n' + indent;
        block += QByteArray(option.help).replace("\n", '\n' + indent) + '\n';
    }
    return block;
}

// "Exit status: 0 when ..., 1 when ..., 2 for ...", broken between words.
QByteArray _status_sentence(const std::vector<CommandStatus> &statuses)
{
    QByteArray sentence = "Exit status:";
    for (std::size_t at = 0; at < statuses.size(); ++at)
        sentence += ' ' + QByteArray::number(statuses[at].status) + ' ' + statuses[at].meaning
            + (at + 1 < statuses.size() ? "," : ".");
    QByteArray lines;
    QByteArray line;
    for (const QByteArray &word : sentence.split(' ')) {
        // The 1 is the space before the word. A single word longer than the width is not split but
        // gets a line to itself.
        if (!line.isEmpty() && line.size() + 1 + word.size() > STATUS_WIDTH) {
            lines += line + '\n';
            line.clear();
        }
        line += (line.isEmpty() ? QByteArray() : QByteArray(" ")) + word;
    }
    return lines + line + '\n';
}

} // namespace

QByteArray command_help(const Command &command, const CommandHelp &help)
{
    QByteArray text = usage_lines({command.synopsis}) + help.about + '\n' + _options_block(command.options) + '\n';
    if (help.details)
        text += QByteArray(help.details) + '\n';
    text += _status_sentence(command.statuses);
    // Unlike the details, the notes get no line end added, so they must bring their own.
    if (help.notes)
        text += help.notes;
    return text;
}

// Builds one parser option for each table entry, in the table's order, so that one index serves
// the table, _options and _asked. The vector does not grow after this, which keeps the references
// option() hands out valid.
CommandOptions::CommandOptions(const CommandCall &call, const CommandHelp &help)
    : _call(call),
      _help(help),
      _help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")}),
      _missing(QStringLiteral("missing"))
{
    _parser.addOption(_help_option);
    _options.reserve(call.command.options.size());
    // An empty value name makes the parser treat the option as a switch that takes no value.
    for (const CommandOption &option : call.command.options)
        _options.emplace_back(_names_without_dashes(option.names), QString(),
                              option.value ? QString::fromUtf8(option.value) : QString());
    _asked.assign(_options.size(), false);
}

// Call this before parse(), which hands the parser copies of the options: a default set later
// would not reach it. `name` is any one of the option's names, without dashes.
const QCommandLineOption &CommandOptions::option(const char *name, const QString &default_value)
{
    for (std::size_t at = 0; at < _options.size(); ++at)
        if (_options[at].names().contains(QLatin1String(name))) {
            _options[at].setDefaultValue(default_value);
            _asked[at] = true;
            return _options[at];
        }
    // The caller still gets an option to hold, and parse() reports the wrong name.
    _not_in_row << QLatin1String(name);
    return _missing;
}

// Returns the exit status when the command must stop, after an error or the help, and nothing when
// it is to go on.
std::optional<int> CommandOptions::parse()
{
    // A mistake of the program, not of its user: said before anything else,
    // --help included, so that the first test of the command shows it.
    if (!_not_in_row.isEmpty())
        return report_error(
            _call, "the command table gives it no option named " + _not_in_row.join(QStringLiteral(", ")).toUtf8());
    // The reverse check: an option that the table, and so the help, offers must also be one the
    // command asked for.
    for (std::size_t at = 0; at < _options.size(); ++at)
        if (!_asked[at])
            return report_error(_call,
                                "the command table gives it the option " + QByteArray(_call.command.options[at].names)
                                    + ", which it does not read");
    _parser.addOptions(QList<QCommandLineOption>(_options.begin(), _options.end()));
    // parse() leaves errors to be reported here, where process() would end the program itself. It
    // skips the first argument as the program's name. A mistake in the arguments wins over --help.
    if (!_parser.parse(_call.arguments))
        return usage_error(_parser.errorText());
    if (_parser.isSet(_help_option))
        return write_output(_call, command_help(_call.command, _help), "the help");
    return std::nullopt;
}

int CommandOptions::usage_error(const QString &problem) const
{
    // The qualifier is needed because this method's name hides the free function.
    return levels::usage_error(_call.err, problem, usage_lines({_call.command.synopsis}), _call.command.name);
}

} // namespace ow::levels
