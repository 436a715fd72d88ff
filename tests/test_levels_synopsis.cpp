// The places that show razirava-levels' commands say what the command table
// says: each row's synopsis, options and exit statuses, and its name. The
// table is the one the program is built from (this test links it), and the
// test asks the program too: the program's help and each command's own
// --help, which the kit writes from the row, and the parser, which takes the
// row's options. The synopsis shows each option of the row and no other. The man page is written by hand, so its SYNOPSIS, its
// DESCRIPTION, the command's entry in COMMANDS (every option) and EXIT STATUS
// are held to the row both ways: a command added to the table (route, say)
// fails here until packaging/razirava-levels.1 shows it, and the man page
// cannot keep a line, an option or an exit status the program does not have.

#include "command_kit.h"
#include "levels_tool.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

const QString PROGRAM = QStringLiteral("razirava-levels");

// What the program's --help says about its commands.
struct ProgramHelp {
    QStringList synopses; // the usage lines, without "Usage: " or "   or: "
    QStringList commands; // the names the list of commands gives
    QString description;  // the text between the usage lines and that list
};

ProgramHelp _program_help(const QString &text)
{
    ProgramHelp help;
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype at = 0;
    for (; at < lines.size()
         && (lines[at].startsWith(QStringLiteral("Usage: ")) || lines[at].startsWith(QStringLiteral("   or: ")));
         ++at)
        help.synopses << lines[at].mid(7);
    const qsizetype list = lines.indexOf(QStringLiteral("Commands:"), at);
    if (list < 0)
        return help;
    help.description = lines.mid(at, list - at).join(QLatin1Char('\n'));
    for (at = list + 1; at < lines.size() && lines[at].startsWith(QStringLiteral("  ")); ++at)
        help.commands << lines[at].trimmed().section(QLatin1Char(' '), 0, 0);
    return help;
}

// Text of the man page in one font: 'R', 'B' or 'I'.
struct Run {
    QString text;
    char font;
};

// Appends `text`, set in `font`, following its font escapes and turning the
// escapes a synopsis uses into the characters they print. Others stay as
// written, so that a comparison shows them.
void _append_runs(QList<Run> &runs, const QString &text, char font)
{
    const char outer = font;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty())
            runs.append({current, font});
        current.clear();
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('\\') || at + 1 == text.size()) {
            current += text[at];
            continue;
        }
        const char escape = text[++at].toLatin1();
        if (escape == 'f' && at + 1 < text.size()) {
            flush();
            const char next = text[++at].toLatin1();
            font = next == 'P' ? outer : next;
        } else if (escape == '-') {
            current += QLatin1Char('-');
        } else if (escape == 'e') {
            current += QLatin1Char('\\');
        } else if (escape != '&') { // \& prints nothing
            current += QLatin1Char('\\') + text[at];
        }
    }
    flush();
}

// A request's arguments as roff splits them: at spaces, except in double quotes.
QStringList _request_arguments(const QString &text)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            started = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    return arguments;
}

// One line of the man page as it prints: text lines and the font requests
// (.B, .I, and .BR, .IR … which alternate two fonts with no space between).
// Other requests print nothing here.
QList<Run> _printed(const QString &line)
{
    QList<Run> runs;
    if (!line.startsWith(QLatin1Char('.'))) {
        _append_runs(runs, line, 'R');
        return runs;
    }
    const QString request = line.mid(1).section(QLatin1Char(' '), 0, 0);
    const QStringList arguments = _request_arguments(line.mid(1).section(QLatin1Char(' '), 1));
    static const QRegularExpression font_request(QStringLiteral("^[BIR]{1,2}$"));
    if (!font_request.match(request).hasMatch())
        return runs;
    if (request.size() == 1) {
        _append_runs(runs, arguments.join(QLatin1Char(' ')), request[0].toLatin1());
        return runs;
    }
    for (qsizetype at = 0; at < arguments.size(); ++at)
        _append_runs(runs, arguments[at], request[at % 2].toLatin1());
    return runs;
}

// The lines of the man page's section `name`, without its heading.
QStringList _section(const QStringList &page, const QString &name)
{
    const qsizetype start = page.indexOf(QStringLiteral(".SH ") + name);
    if (start < 0)
        return {};
    qsizetype end = start + 1;
    while (end < page.size() && !page[end].startsWith(QStringLiteral(".SH")))
        ++end;
    return page.mid(start + 1, end - start - 1);
}

// The SYNOPSIS as plain text, one form per .br, each command's forms joined
// as its usage line joins them: the first whole, the others after " | "
// without the program's and the command's name. The placeholders, which the
// man page sets in italics, in capitals as the usage lines write them.
QMap<QString, QString> _man_synopses(const QStringList &synopsis)
{
    QStringList forms{QString()};
    for (const QString &line : synopsis) {
        if (line.trimmed() == QStringLiteral(".br")) {
            forms << QString();
            continue;
        }
        for (const Run &run : _printed(line))
            forms.last() += run.font == 'I' ? run.text.toUpper() : run.text;
        forms.last() += QLatin1Char(' ');
    }
    QMap<QString, QString> synopses;
    for (const QString &text : std::as_const(forms)) {
        const QString form = text.simplified();
        // The program's own form (--help | --version) is no command's.
        const QString command = form.section(QLatin1Char(' '), 1, 1);
        if (form.isEmpty() || command.startsWith(QLatin1Char('-')))
            continue;
        QString &joined = synopses[form.section(QLatin1Char(' '), 0, 0) == PROGRAM ? command : form];
        joined = joined.isEmpty() ? form : joined + QStringLiteral(" | ") + form.section(QLatin1Char(' '), 2);
    }
    return synopses;
}

QString _command_synopsis(const ProgramHelp &help, const QString &command)
{
    for (const QString &synopsis : help.synopses)
        if (synopsis.section(QLatin1Char(' '), 1, 1) == command)
            return synopsis;
    return {};
}

// The row of the table named `command`, or nullptr.
const ow::levels::Command *_row(const QString &command)
{
    return ow::levels::find_command(command);
}

// How a row's options are named on the command line, each name apart:
// "-q", "--quiet".
QStringList _row_names(const ow::levels::Command &row)
{
    QStringList names;
    for (const ow::levels::CommandOption &option : row.options)
        names << QString::fromUtf8(option.names).split(QStringLiteral(", "));
    return names;
}

// What an Options block lists for each of the row's options: "--format FORMAT".
QStringList _row_option_lines(const ow::levels::Command &row)
{
    QStringList lines;
    for (const ow::levels::CommandOption &option : row.options)
        lines << QString::fromUtf8(option.names)
                + (option.value ? QLatin1Char(' ') + QString::fromUtf8(option.value) : QString());
    return lines << QStringLiteral("-h, --help");
}

QList<int> _row_statuses(const ow::levels::Command &row)
{
    QList<int> statuses;
    for (const ow::levels::CommandStatus &status : row.statuses)
        statuses << status.status;
    return statuses;
}

// The options a command's --help lists: each line of its Options block that
// names one, up to the words that say what it does.
QStringList _help_options(const QString &help)
{
    QStringList options;
    const QStringList lines = help.split(QLatin1Char('\n'));
    for (qsizetype at = lines.indexOf(QStringLiteral("Options:")) + 1;
         at > 0 && at < lines.size() && !lines[at].isEmpty(); ++at)
        if (lines[at].startsWith(QStringLiteral("  -")))
            options << lines[at].mid(2).section(QStringLiteral("  "), 0, 0);
    return options;
}

// The columns at which the words of a command's options begin in its
// --help: one, when they line up.
QList<qsizetype> _help_word_columns(const QString &help)
{
    QList<qsizetype> columns;
    const QStringList lines = help.split(QLatin1Char('\n'));
    // An option's line, up to its words; or a line that goes on with them.
    static const QRegularExpression words(QStringLiteral("^(  -\\S+(?: \\S+)*  +|(?!  -)\\s+)\\S"));
    for (qsizetype at = lines.indexOf(QStringLiteral("Options:")) + 1;
         at > 0 && at < lines.size() && !lines[at].isEmpty(); ++at)
        if (const QRegularExpressionMatch match = words.match(lines[at]);
            match.hasMatch() && !columns.contains(match.capturedLength(1)))
            columns << match.capturedLength(1);
    return columns;
}

// The statuses a command's --help gives in its sentence "Exit status: 0 when
// ..., 1 when ..., 2 for ...".
QList<int> _help_statuses(const QString &help)
{
    const qsizetype start = help.indexOf(QStringLiteral("\nExit status: "));
    if (start < 0)
        return {};
    const QString sentence = help.mid(start, help.indexOf(QStringLiteral(".\n"), start) - start).simplified();
    QList<int> statuses;
    static const QRegularExpression status(QStringLiteral("(?:status:|,) (\\d+) "));
    for (QRegularExpressionMatchIterator each = status.globalMatch(sentence); each.hasNext();)
        statuses << each.next().captured(1).toInt();
    return statuses;
}

QString _printed_text(const QString &line)
{
    QString text;
    for (const Run &run : _printed(line))
        text += run.text;
    return text.simplified();
}

// The man page's COMMANDS, by command: the options each entry describes,
// the bold names of each paragraph tagged with an option inside it. An entry
// is a paragraph tagged with the command at the outer level; the program's
// own options (-h, --version) at that level end the last.
QMap<QString, QStringList> _man_command_options(const QStringList &section)
{
    QMap<QString, QStringList> entries;
    QString entry;
    int depth = 0;
    for (qsizetype at = 0; at + 1 < section.size(); ++at) {
        const QString &line = section[at];
        if (line.startsWith(QStringLiteral(".RS")))
            ++depth;
        else if (line.startsWith(QStringLiteral(".RE")))
            --depth;
        if (line.trimmed() != QStringLiteral(".TP"))
            continue;
        const QString tag = _printed_text(section[at + 1]);
        if (!tag.startsWith(QLatin1Char('-'))) {
            if (depth == 0)
                entries[entry = tag.section(QLatin1Char(' '), 0, 0)];
            continue;
        }
        if (depth == 0)
            entry.clear();
        if (entry.isEmpty())
            continue;
        for (const Run &run : _printed(section[at + 1]))
            if (run.font == 'B')
                for (const QString &word : run.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    if (word.startsWith(QLatin1Char('-')))
                        entries[entry] << word;
    }
    return entries;
}

// The man page's EXIT STATUS, by command: the statuses listed after "For
// COMMAND", up to the next paragraph.
QMap<QString, QList<int>> _man_statuses(const QStringList &section)
{
    QMap<QString, QList<int>> statuses;
    QString command;
    static const QRegularExpression status_tag(QStringLiteral("^\\.B (\\d+)$"));
    for (qsizetype at = 0; at + 1 < section.size(); ++at) {
        const QString line = section[at].trimmed();
        if (line == QStringLiteral("For")) {
            const QList<Run> runs = _printed(section[at + 1]);
            command = !runs.isEmpty() && runs.first().font == 'B' ? runs.first().text.trimmed() : QString();
            statuses[command];
        } else if (line.startsWith(QStringLiteral(".PP"))) {
            command.clear();
        } else if (line == QStringLiteral(".TP") && !command.isEmpty()) {
            if (const QRegularExpressionMatch tag = status_tag.match(section[at + 1].trimmed()); tag.hasMatch())
                statuses[command] << tag.captured(1).toInt();
        }
    }
    return statuses;
}

// The commands a text names as "(NAME)", as the program's description does.
QStringList _named_in_parentheses(const QString &text)
{
    QStringList names;
    static const QRegularExpression name(QStringLiteral("\\(([a-z][a-z-]*)\\)"));
    for (QRegularExpressionMatchIterator each = name.globalMatch(text); each.hasNext();)
        names << each.next().captured(1);
    return names;
}

// The words the man page's DESCRIPTION sets on a bold line of their own, as
// it names the program and each command.
QStringList _bold_lines(const QStringList &section)
{
    QStringList words;
    for (const QString &line : section)
        if (line.startsWith(QStringLiteral(".B ")))
            words << _printed_text(line);
    words.removeAll(PROGRAM);
    return words;
}

} // namespace

class TestLevelsSynopsis : public QObject
{
    Q_OBJECT
private:
    ProgramHelp _help;
    QMap<QString, QString> _man_synopsis;
    QStringList _man_description;
    QMap<QString, QStringList> _man_options;
    QMap<QString, QList<int>> _man_exit_statuses;

    // A row for every command of the table and every one anything else
    // names, so that a name the table does not have fails too.
    void _every_command_data(const QStringList &named)
    {
        QTest::addColumn<QString>("command");
        QStringList commands;
        for (const ow::levels::Command &row : ow::levels::commands())
            commands << QString::fromUtf8(row.name);
        for (const QString &command : named)
            if (!commands.contains(command))
                commands << command;
        for (const QString &command : std::as_const(commands))
            QTest::newRow(qPrintable(command)) << command;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const ToolRun run = run_levels_tool({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        _help = _program_help(QString::fromUtf8(run.out));
        QVERIFY2(!_help.commands.isEmpty(), run.out.constData());
        QStringList table;
        for (const ow::levels::Command &row : ow::levels::commands())
            table << QString::fromUtf8(row.name);
        QCOMPARE(_help.commands, table);

        QFile file(QStringLiteral(MAN_PAGE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QStringList page = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        _man_synopsis = _man_synopses(_section(page, QStringLiteral("SYNOPSIS")));
        _man_description = _bold_lines(_section(page, QStringLiteral("DESCRIPTION")));
        _man_options = _man_command_options(_section(page, QStringLiteral("COMMANDS")));
        _man_exit_statuses = _man_statuses(_section(page, QStringLiteral("EXIT STATUS")));
        QVERIFY(!_man_synopsis.isEmpty());
        QVERIFY(!_man_options.isEmpty());
        QVERIFY(!_man_exit_statuses.isEmpty());
    }

    void synopsis_data() { _every_command_data(_man_synopsis.keys()); }
    void synopsis()
    {
        QFETCH(QString, command);
        QVERIFY2(_help.commands.contains(command),
                 qPrintable(QStringLiteral("the man page's SYNOPSIS shows '%1', a command the program does not have")
                                .arg(_man_synopsis.value(command))));
        const QString usage = _command_synopsis(_help, command);
        QVERIFY2(!usage.isEmpty(), "the program's usage lines leave the command out");
        QVERIFY2(_man_synopsis.contains(command),
                 "the man page's SYNOPSIS has no line for the command: add it to packaging/razirava-levels.1");
        QCOMPARE(_man_synopsis.value(command), usage);

        const ToolRun run = run_levels_tool({command, QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Usage: ") + usage);
    }

    // The synopsis shows each option of the row, by one of its names, and
    // no option the row lacks ("--" alone ends the options, it is none).
    void synopsis_shows_every_option_data() { _every_command_data({}); }
    void synopsis_shows_every_option()
    {
        QFETCH(QString, command);
        const ow::levels::Command &row = *_row(command);
        static const QRegularExpression option_word(QStringLiteral("(?:^|[\\s\\[|])(--?[a-z][a-z-]*)"));
        QStringList shown;
        for (QRegularExpressionMatchIterator each = option_word.globalMatch(QString::fromUtf8(row.synopsis));
             each.hasNext();)
            shown << each.next().captured(1);
        const QStringList names = _row_names(row);
        for (const QString &name : std::as_const(shown))
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" is in the synopsis but not in the row")));
        for (const ow::levels::CommandOption &option : row.options) {
            const QStringList own = QString::fromUtf8(option.names).split(QStringLiteral(", "));
            QVERIFY2(std::any_of(own.begin(), own.end(), [&](const QString &name) { return shown.contains(name); }),
                     qPrintable(QStringLiteral("the synopsis does not show ") + QString::fromUtf8(option.names)));
        }
    }

    // COMMAND --help lists the row's options and no other, in the row's
    // order, and gives the row's exit statuses; the parser takes each
    // option it lists, by every name. It runs only when the command reads
    // exactly the options of its row.
    void help_and_parser_follow_the_row_data() { _every_command_data({}); }
    void help_and_parser_follow_the_row()
    {
        QFETCH(QString, command);
        const ow::levels::Command &row = *_row(command);
        const ToolRun run = run_levels_tool({command, QStringLiteral("--help")});
        QVERIFY2(run.status == 0, run.err.constData());
        const QString help = QString::fromUtf8(run.out);
        QCOMPARE(_help_options(help), _row_option_lines(row));
        QCOMPARE(_help_statuses(help), _row_statuses(row));
        // Each option's words whole, and all of them in one column.
        QCOMPARE(_help_word_columns(help).size(), 1);
        for (const ow::levels::CommandOption &option : row.options)
            for (const QString &words : QString::fromUtf8(option.help).split(QLatin1Char('\n')))
                QVERIFY2(help.contains(QString(_help_word_columns(help).first(), QLatin1Char(' ')) + words
                                       + QLatin1Char('\n'))
                             || help.contains(QStringLiteral("  ") + words + QLatin1Char('\n')),
                         qPrintable(words));

        for (const QString &line : _help_options(help)) {
            const QString value = line.section(QLatin1Char(' '), -1);
            const bool takes_value = !value.startsWith(QLatin1Char('-'));
            for (QString name : line.split(QStringLiteral(", "))) {
                QStringList arguments{command, name.section(QLatin1Char(' '), 0, 0)};
                if (takes_value)
                    arguments << QStringLiteral("1");
                const ToolRun with = run_levels_tool(arguments << QStringLiteral("--help"));
                QVERIFY2(
                    with.status == 0,
                    qPrintable(arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromUtf8(with.err)));
            }
        }
    }

    // COMMAND --help says its exit statuses as one sentence, however it is
    // broken over lines: each status with the row's words for it, a comma
    // after each but the last and a full stop after that.
    void help_says_the_statuses_as_a_sentence_data() { _every_command_data({}); }
    void help_says_the_statuses_as_a_sentence()
    {
        QFETCH(QString, command);
        const ow::levels::Command &row = *_row(command);
        const ToolRun run = run_levels_tool({command, QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        const QString help = QString::fromUtf8(run.out);
        const qsizetype start = help.indexOf(QStringLiteral("\nExit status: "));
        QVERIFY(start >= 0);
        QStringList statuses;
        for (const ow::levels::CommandStatus &status : row.statuses)
            statuses << QString::number(status.status) + QLatin1Char(' ') + QString::fromUtf8(status.meaning);
        const QString sentence =
            QStringLiteral("Exit status: ") + statuses.join(QStringLiteral(", ")) + QLatin1Char('.');
        QCOMPARE(help.mid(start + 1).simplified().left(sentence.size()), sentence);
    }

    // The man page describes, under the command, each option of its row,
    // and none the command does not take.
    void man_page_describes_every_option_data() { _every_command_data(_man_options.keys()); }
    void man_page_describes_every_option()
    {
        QFETCH(QString, command);
        QVERIFY2(_row(command), "the man page's COMMANDS describes a command the program does not have");
        QVERIFY2(_man_options.contains(command),
                 "the man page's COMMANDS has no entry for the command: add one to packaging/razirava-levels.1");
        QStringList described = _man_options.value(command);
        QStringList options = _row_names(*_row(command));
        described.sort();
        described.removeDuplicates();
        options.sort();
        QCOMPARE(described, options);
    }

    // The man page's EXIT STATUS gives, for the command, the statuses of its
    // row, and a command of its own for each.
    void man_page_gives_every_exit_status_data() { _every_command_data(_man_exit_statuses.keys()); }
    void man_page_gives_every_exit_status()
    {
        QFETCH(QString, command);
        QVERIFY2(_row(command), "the man page's EXIT STATUS lists a command the program does not have");
        QVERIFY2(_man_exit_statuses.contains(command),
                 "the man page's EXIT STATUS says nothing of the command: add 'For COMMAND:' and its statuses");
        QCOMPARE(_man_exit_statuses.value(command), _row_statuses(*_row(command)));
    }

    // The description is where a reader learns what the program is for, so
    // it names each command (the man page in bold, as it names commands),
    // and none the program does not have.
    void descriptions_name_every_command_data()
    {
        _every_command_data(_named_in_parentheses(_help.description) + _man_description);
    }
    void descriptions_name_every_command()
    {
        QFETCH(QString, command);
        const QStringList program = _named_in_parentheses(_help.description);
        QVERIFY2(_row(command) || !program.contains(command),
                 "the program's description names a command the program does not have");
        QVERIFY2(_row(command) || !_man_description.contains(command),
                 "the man page's DESCRIPTION names a command the program does not have");
        QVERIFY2(program.contains(command),
                 qPrintable(QStringLiteral("the program's description names only: ") + program.join(QLatin1Char(' '))));
        QVERIFY2(_man_description.contains(command),
                 qPrintable(QStringLiteral("the man page's DESCRIPTION names only: ")
                            + _man_description.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestLevelsSynopsis)
#include "test_levels_synopsis.moc"
