// The places that show razirava-levels' commands say the same: the command
// table (as the program's help prints it), each command's own --help, and the
// man page's SYNOPSIS and DESCRIPTION. The table is compiled into the
// program, so the test asks the program instead of keeping a copy of the
// table. A command added to the table (route, say) therefore fails here until
// packaging/razirava-levels.1 shows its synopsis and names it, and the man
// page cannot keep a line for a command the program no longer has.

#include "levels_tool.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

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

// The words a text set in bold, as the man page names commands.
QStringList _bold(const QStringList &lines)
{
    QStringList words;
    for (const QString &line : lines)
        for (const Run &run : _printed(line))
            if (run.font == 'B')
                words << run.text.trimmed();
    return words;
}

QString _command_synopsis(const ProgramHelp &help, const QString &command)
{
    for (const QString &synopsis : help.synopses)
        if (synopsis.section(QLatin1Char(' '), 1, 1) == command)
            return synopsis;
    return {};
}

} // namespace

class TestLevelsSynopsis : public QObject
{
    Q_OBJECT
private:
    ProgramHelp _help;
    QMap<QString, QString> _man_synopsis;
    QStringList _man_description_bold;

private Q_SLOTS:
    void initTestCase()
    {
        const ToolRun run = run_levels_tool({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        _help = _program_help(QString::fromUtf8(run.out));
        QVERIFY2(!_help.commands.isEmpty(), run.out.constData());

        QFile file(QStringLiteral(MAN_PAGE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QStringList page = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        _man_synopsis = _man_synopses(_section(page, QStringLiteral("SYNOPSIS")));
        _man_description_bold = _bold(_section(page, QStringLiteral("DESCRIPTION")));
        QVERIFY(!_man_synopsis.isEmpty());
    }

    // Every command of the table, and every command the man page shows.
    void synopsis_data()
    {
        QTest::addColumn<QString>("command");
        QStringList commands = _help.commands;
        for (const QString &command : _man_synopsis.keys())
            if (!commands.contains(command))
                commands << command;
        for (const QString &command : std::as_const(commands))
            QTest::newRow(qPrintable(command)) << command;
    }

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

    void descriptions_name_every_command_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("named");
        static const QRegularExpression between_words(QStringLiteral("[^\\w-]+"));
        const QStringList program_words = _help.description.split(between_words, Qt::SkipEmptyParts);
        for (const QString &command : std::as_const(_help.commands)) {
            QTest::addRow("%s in the program's help", qPrintable(command)) << command << program_words;
            QTest::addRow("%s in the man page", qPrintable(command)) << command << _man_description_bold;
        }
    }

    // The description is where a reader learns what the program is for, so
    // it names each command (the man page in bold, as it names commands).
    void descriptions_name_every_command()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, named);
        QVERIFY2(named.contains(command), qPrintable(QStringLiteral("it names only: ") + named.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestLevelsSynopsis)
#include "test_levels_synopsis.moc"
