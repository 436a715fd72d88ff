#pragma once
// The command kit of razirava-levels: what every command is made of, so that
// a command's own file holds only what is its own. One table (commands(), in
// command_table.cpp) drives dispatch, the program's help and its usage lines,
// and each row carries its command's options and exit statuses; from the row
// CommandOptions gives every command the same option parsing, `--help` and
// usage errors; report_error() writes every other error in one shape,
// "razirava-levels: COMMAND: message"; level_argument.h reads a level named
// on the command line and refuses one it cannot go on with in the same words
// for all, and for_each_level() is the loop over them; report_writer.h writes
// findings in every report format, record_writer.h any other records as lines
// or JSON (json_writer.h writes JSON in the one layout), and output_stream.h
// checks every byte any command writes.
//
// Adding a command NAME:
//  1. A row in the table in command_table.cpp: the name, the synopsis (one line, without "Usage: "), the
//     one-line summary the program's help lists, run_NAME, whether it needs an application object, its
//     options (names, the placeholder of a value, the words --help gives them) and its exit statuses (each
//     with the words --help's "Exit status:" sentence gives it). -h and --help come with every command.
//  2. A file pair name_command.h/.cpp declaring `int run_NAME(const CommandCall &call);`
//     whose definition starts
//
//         CommandOptions options(call, NAME_HELP);    // NAME_HELP: a CommandHelp, the prose of --help
//         const QCommandLineOption &json_option = options.option("json"); // each option of the row
//         if (const std::optional<int> done = options.parse())
//             return *done;                           // help shown, or a usage error reported
//         const QStringList files = options.operands();
//         if (files.isEmpty())
//             return options.usage_error(QStringLiteral("no FILE for NAME"));
//         RecordWriter records(call.out, options.is_set(json_option) ? RecordForm::JSON : RecordForm::LINES);
//         const int status = for_each_level(call, files, ConflictedLevel::READ, [&](const LevelArgument &level) {
//             records.add([&](OutputStream &out) { out << level.printable << ": ...\n"; },
//                         [&](JsonWriter &json) { json.key("file").value(level.json); });
//             return 0;                               // this level's exit status
//         });                                         // 2 once a level is refused, as NAME's error
//         if (!records.finish())
//             return report_unwritten(call, "the report", records.error());
//         return status;
//
//     (ConflictedLevel::REFUSED for a command that compares cells; read_level() for one level read
//     apart from the loop), and that reports any other trouble with `return report_error(call, "...");`.
//     It asks options.option() for every option of its row and for no other: parse() refuses to go on
//     otherwise (test_levels_synopsis runs every command's --help, so it fails there). Whatever it
//     writes to call.out goes through a RecordWriter or a ReportWriter (findings), or an OutputStream,
//     each ended by finish() and report_unwritten() when it fails, or through write_output(), so that
//     a full disk or a closed pipe is an error and not a silent success.
//     Drawing (Qt Gui) happens only in src/levels/render/, the module render_loader.h loads; the rest
//     of the program is Qt Core only, so that it starts fast.
//  3. Its man text in packaging/razirava-levels.1: the synopsis in its SYNOPSIS, the name in bold in
//     its DESCRIPTION, an entry in COMMANDS with a tagged paragraph for each option, and its statuses
//     in EXIT STATUS ("For NAME:"), and "(NAME)" in PROGRAM_INTRO beside the table;
//     test_levels_synopsis fails until they all say what the row says, and test_levels_error_lines
//     holds its help to the error shape.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ow::levels {

struct Command;

// What a command is handed when it runs.
struct CommandCall {
    const Command &command;
    QStringList arguments; // the command's own name first
    QIODevice &out;
    QIODevice &err;
};

// One option of a command, as its row in the command table declares it:
// the command's parser takes it and its `--help` lists it, and
// test_levels_synopsis holds the man page's description of the command to
// the same options.
struct CommandOption {
    const char *names; // as --help lists them: "-q, --quiet", "--format"
    const char *value; // the placeholder of its value, "FORMAT"; nullptr for a switch
    // What --help says of it, one line per '\n', as --help breaks them.
    const char *help;
};

// One exit status of a command and when it comes: --help joins them into
// its "Exit status:" sentence, and the man page's EXIT STATUS lists the same.
struct CommandStatus {
    int status;
    const char *meaning; // "when the level can be finished", "for a usage error, ..."
};

struct Command {
    const char *name;
    const char *synopsis; // "razirava-levels check [--json] [--quiet] FILE..."
    const char *summary;  // one line for the program's help
    // Returns the exit status.
    int (*run)(const CommandCall &call);
    // Whether the command needs a QCoreApplication (only it can tell where
    // the program lives, beside which the tile pictures are). The others
    // start without one, which is quicker.
    bool needs_application;
    // In the order --help lists them; -h and --help come with every command.
    std::vector<CommandOption> options;
    std::vector<CommandStatus> statuses;
};

// The words of a command's --help that are its own prose. The kit writes the
// rest from the command's row: the usage line before them, and the options
// and the exit statuses between, in the order
//     Usage: SYNOPSIS / about / Options: / details / Exit status: / notes
// each piece but the usage line and `about` set off by an empty line (the
// notes follow the exit status directly).
struct CommandHelp {
    const char *about;             // what the command does; ends with a newline
    const char *details = nullptr; // anything more, after the options
    const char *notes = nullptr;   // lines after the exit status
};

// The whole of `command`'s --help with `help` as its prose.
QByteArray command_help(const Command &command, const CommandHelp &help);

extern const char *const PROGRAM_NAME;
// What the program does, for its help: names every command as "(NAME)".
extern const char *const PROGRAM_INTRO;

// Every command, in the order the help lists them.
const std::vector<Command> &commands();
// The command of that name, or nullptr.
const Command *find_command(const QString &name);

// "Usage: " before the first synopsis, "   or: " before the others.
QByteArray usage_lines(const QList<const char *> &synopses);
// Reports a usage mistake on `err`: the problem, the usage lines given, and
// where to find more; returns the exit status for it, 2. `command` is the
// command whose help the last line points to, or nullptr for the program's.
int usage_error(QIODevice &err, const QString &problem, const QByteArray &usage, const char *command = nullptr);

// Reports on `err` what went wrong in `command` (nullptr for the program
// itself), in the one shape every command's error has, so that scripts and
// people can tell which command said it: "razirava-levels: COMMAND: message".
// Returns the exit status for it, 2.
int report_error(QIODevice &err, const char *command, const QByteArray &message);
// That line, newline and all, for a caller that checks its writing.
QByteArray error_line(const char *command, const QByteArray &message);
// The same for the command of `call`, on its standard error.
int report_error(const CommandCall &call, const QByteArray &message);

// A command's options, its `--help` and its usage errors, the same for all,
// from the command's row: the parser takes the row's options and no other,
// and the command names each one it reads, so that a row and its command
// cannot disagree (parse() refuses to go on when they do).
class CommandOptions
{
public:
    CommandOptions(const CommandCall &call, const CommandHelp &help);
    CommandOptions(const CommandOptions &) = delete;
    CommandOptions &operator=(const CommandOptions &) = delete;

    // The option of the row that has `name` (without dashes) among its
    // names, to ask is_set() and value() of; `default_value` is its value
    // when it is not given. Every option of the row is asked for once before
    // parse().
    const QCommandLineOption &option(const char *name, const QString &default_value = QString());
    // Parses the call's arguments. Nothing when the command is to go on;
    // otherwise the exit status: 0 when the help was shown, 2 after a usage
    // error, when the help could not be written, or when the command and its
    // row disagree on an option (an error of the program, named as such).
    std::optional<int> parse();

    bool is_set(const QCommandLineOption &option) const { return _parser.isSet(option); }
    QString value(const QCommandLineOption &option) const { return _parser.value(option); }
    QStringList values(const QCommandLineOption &option) const { return _parser.values(option); }
    QStringList operands() const { return _parser.positionalArguments(); }

    // Reports `problem` with the command's usage line; returns 2.
    int usage_error(const QString &problem) const;

private:
    const CommandCall &_call;
    const CommandHelp &_help;
    QCommandLineParser _parser;
    const QCommandLineOption _help_option;
    // One for each of the row's options, made once: option() hands out
    // references into it.
    std::vector<QCommandLineOption> _options;
    std::vector<bool> _asked;
    QStringList _not_in_row; // names asked for that the row does not have
    const QCommandLineOption _missing;
};

} // namespace ow::levels
