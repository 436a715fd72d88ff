#include "review_command.h"

#include "board_geometry.h"
#include "command_line.h"
#include "drawing_threads.h"
#include "level_file.h"
#include "output_file.h"
#include "output_stream.h"
#include "render_command.h"
#include "review_page.h"
#include "review_pictures.h"
#include "revision_changes.h"
#include "temporary_file.h"
#include "tile_set.h"

#include <QFile>
#include <QRgb>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ow::levels {

namespace {

const CommandHelp REVIEW_HELP{
    "Writes one HTML page that shows every level a git change touches as\n"
    "pictures: before and after as render draws them, the changed cells framed,\n"
    "the run render --route draws (or the cells that keep the level from being\n"
    "finished), whether it can be finished before and after, and check's\n"
    "findings that are new, fixed and kept. A summary at the top lists the\n"
    "levels that got worse first. The page stands alone: pictures inline, no\n"
    "script (its Content-Security-Policy forbids any), nothing loaded from\n"
    "elsewhere.\n",
    "REVISIONS as git diff takes them: none, the work tree against HEAD; A, the\n"
    "work tree against A; A..B or A B, from A to B; A...B, from the merge base\n"
    "of A and B to B (what a pull request shows). PATHs after -- keep to the\n"
    "changes under them. Renames are found as git diff -M finds them. A level\n"
    "is a changed file that git's attributes give diff=razirava (see git-setup)\n"
    "and that is a plain level on one side at least; other changed files under\n"
    "those patterns are listed with their text change.\n"};

// Pictures are drawn at twice the page's cell size, within render's sizes.
constexpr int MAX_PAGE_CELL_SIZE = MAX_CELL_SIZE / 2;

// The options that take a value, whose value may be "--" itself.
const char *const VALUE_OPTIONS[] = {"-o", "--cell-size", "--summary"};

// The arguments before the first "--" that ends the options, and the PATHs after it.
std::pair<QStringList, QStringList> _split_at_paths(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (std::any_of(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS),
                        [&](const char *option) { return arguments[i] == QLatin1String(option); })) {
            ++i;
            continue;
        }
        if (arguments[i] == QStringLiteral("--"))
            return {arguments.mid(0, i), arguments.mid(i + 1)};
    }
    return {arguments, {}};
}

// Reviews and draws every file on every core, as render draws a pack: the
// PNG encoding costs most. The files that are no level on either side come
// back in `others`; the reason memory ran out, if it did, in *error.
std::vector<ReviewedLevel> _review_all(std::vector<ChangedFile> &files, int picture_cell_size, const TileSet &tiles,
                                       std::vector<ChangedFile> *others, QString *error)
{
    std::vector<std::optional<ReviewedLevel>> done(files.size());
    std::vector<QString> failures(files.size());
    // Memory that runs out in a drawing thread is that level's failure (an
    // exception leaving the thread would abort the program); marked without
    // taking more, and said once every thread is done.
    std::vector<char> out_of_memory(files.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            try {
                ReviewedLevel level{files[i], review_level(files[i]), {}};
                if (!is_level_change(level.review))
                    continue;
                if (draw_review_pictures(level, picture_cell_size, tiles, &failures[i]))
                    done[i] = std::move(level);
            } catch (const std::bad_alloc &) {
                out_of_memory[i] = 1;
            }
        }
    };
    // A level's pictures (before, after and their runs) are drawn one after
    // another, so a thread holds one canvas at a time.
    const qint64 canvas =
        qint64(GRID_WIDTH) * picture_cell_size * GRID_HEIGHT * picture_cell_size * qint64(sizeof(QRgb));
    draw_on_threads(drawing_helpers(qsizetype(files.size()), canvas), work);
    std::vector<ReviewedLevel> levels;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (out_of_memory[i])
            *error = QStringLiteral("out of memory");
        else if (!failures[i].isEmpty())
            *error = failures[i];
        else if (done[i])
            levels.push_back(std::move(*done[i]));
        else
            others->push_back(std::move(files[i]));
    }
    return levels;
}

bool _append_summary(const QString &argument, const QByteArray &markdown, QString *error)
{
    QFile file;
#ifdef Q_OS_UNIX
    // Appended by the system, not by Qt's seek to the end, which warns on
    // standard error for a pipe, a terminal or a file another process holds
    // open (--summary /dev/stdout, >(...)): a job may give any of them.
    const int fd =
        ::open(native_file_name(argument).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
#else
    file.setFileName(qt_file_name(native_file_name(argument)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
#endif
    return write_all(file, markdown, error);
}

} // namespace

int run_review(const CommandCall &call)
{
    const auto [own_arguments, paths] = _split_at_paths(call.arguments);
    const CommandCall own{call.command, own_arguments, call.out, call.err};
    CommandOptions options(own, REVIEW_HELP);
    const QCommandLineOption &size_option = options.option("cell-size", QString::number(DEFAULT_CELL_SIZE));
    const QCommandLineOption &summary_option = options.option("summary");
    const QCommandLineOption &output_option = options.option("o");
    if (const std::optional<int> done = options.parse())
        return *done;
    bool number = false;
    const int cell_size = options.value(size_option).toInt(&number);
    if (!number || cell_size < 1 || cell_size > MAX_PAGE_CELL_SIZE)
        return options.usage_error(QStringLiteral("--cell-size must be a whole number from 1 to %1, not '%2'")
                                       .arg(QString::number(MAX_PAGE_CELL_SIZE), options.value(size_option)));
    if (!options.is_set(output_option))
        return options.usage_error(QStringLiteral("no output given (-o OUT.html or -o -)"));
    const QString output = options.value(output_option);
    if (output.isEmpty())
        return options.usage_error(QStringLiteral("the output name is empty"));
    if (options.values(output_option).size() > 1 || options.values(summary_option).size() > 1)
        return options.usage_error(QStringLiteral("one page and one summary at the most"));
    QString problem;
    const std::optional<RevisionRange> range = parse_revisions(options.operands(), &problem);
    if (!range)
        return options.usage_error(problem);

    QString error;
    std::optional<RevisionChanges> changes = read_revision_changes(*range, paths, &error);
    if (!changes)
        return report_error(call, error.toUtf8());
    TileSet tiles;
    if (!load_tile_pictures(tiles, call))
        return 2;
#ifdef Q_OS_UNIX
    remove_temporary_files_on_fatal_signals();
#endif
    ReviewPage page;
    page.range = range->text;
    page.old_name = changes->old_name;
    page.new_name = changes->new_name;
    page.cell_size = cell_size;
    std::vector<ChangedFile> levels_and_others;
    for (ChangedFile &file : changes->files) {
        if (file.under_level_patterns)
            levels_and_others.push_back(std::move(file));
        else
            ++page.outside_patterns;
    }
    page.levels = _review_all(levels_and_others, 2 * cell_size, tiles, &page.others, &error);
    if (!error.isEmpty())
        return report_error(call, "cannot draw the pictures: " + error.toUtf8());

    const QByteArray html = review_page_html(page);
    if (output == QStringLiteral("-")) {
        if (!write_all(call.out, html, &error))
            return report_unwritten(call, "the page", error);
    } else if (!write_output_file(output, false, html, &error)) {
        return report_error(call, "cannot write " + printable_file_name(output) + ": " + error.toUtf8());
    }
    if (options.is_set(summary_option)) {
        const QString summary = options.value(summary_option);
        if (!_append_summary(summary, review_summary_markdown(page), &error))
            return report_error(call,
                                "cannot write the summary to " + printable_file_name(summary) + ": " + error.toUtf8());
    }
    return any_worse(page) ? 1 : 0;
}

} // namespace ow::levels
