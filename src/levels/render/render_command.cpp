#include "render_command.h"

#include "board_geometry.h"
#include "command_line.h"
#include "drawing_threads.h"
#include "board_painter.h"
#include "level_argument.h"
#include "level_file.h"
#include "level_text.h"
#include "picture_targets.h"
#include "picture_writing.h"
#include "route_command.h"
#include "route_picture.h"
#include "temporary_file.h"
#include "tile_set.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QPoint>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace ow::levels {

namespace {

const CommandHelp RENDER_HELP{
    "Draws each level FILE exactly as the level editor shows it after opening\n"
    "that file, and writes it as a PNG picture. Needs no display.\n"};

QStringList _missing_pictures(const TileSet &tiles)
{
    QStringList missing;
    for (const auto &[ct, name] : CELL_IMAGE)
        if (!tiles.has(ct))
            missing << QString::fromLatin1(name);
    return missing;
}

// How every file is drawn.
struct Drawing {
    int cell_size = DEFAULT_CELL_SIZE;
    bool palette = false;
    // With --diff: the old level, whose differing cells are marked.
    std::optional<Grid> compared_with;
    // With --route: the run through the level, or the cells that keep it
    // from being finished.
    bool route = false;
};

// The cells (x, y) where the two levels differ.
std::vector<QPoint> _changed_cells(const Grid &old_grid, const Grid &new_grid)
{
    std::vector<QPoint> changed;
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x)
            if (old_grid[x][y] != new_grid[x][y])
                changed.emplace_back(x, y);
    return changed;
}

// The picture of the level in `file` as PNG bytes, or nothing with the line
// to report; with --route, in *notes why a level has no run to draw where
// its frames cannot say it.
std::optional<QByteArray> _draw(const QString &file, const Drawing &drawing, const TileSet &tiles, QByteArray *failure,
                                QList<QByteArray> *notes)
{
    const LevelArgument level = read_level_argument(file);
    if (QByteArray refusal = level_refusal(level, ConflictedLevel::READ); !refusal.isEmpty()) {
        *failure = std::move(refusal);
        return std::nullopt;
    }
    // QPainter only warns about a picture it got no memory for, and then
    // draws nothing; so whether there is room for one is asked first.
    const int rows = drawing.palette ? BOARD_ROWS : GRID_HEIGHT;
    if (QImage(GRID_WIDTH * drawing.cell_size, rows * drawing.cell_size, QImage::Format_ARGB32).isNull()) {
        *failure = "cannot draw " + printable_file_name(file) + ": " + OUT_OF_MEMORY;
        return std::nullopt;
    }
    // The board right after opening the file: the palette shows the
    // selection every editor starts with.
    BoardScene scene{decode_grid(QStringView(*level.text)), drawing.cell_size, drawing.palette,
                     PLACEABLE_TYPES.front()};
    if (drawing.compared_with)
        scene.marked_cells = _changed_cells(*drawing.compared_with, scene.grid);
    if (drawing.route) {
        const RoutePlan plan = plan_route(*level.text);
        add_route(scene, plan);
        for (const QString &reason : unframed_reasons(plan))
            *notes << level.printable + ": no run to draw: " + reason.toUtf8();
    }
    QString error;
    std::optional<QByteArray> png = encode_png(board_image(scene, tiles), &error);
    if (!png)
        *failure = "cannot draw " + printable_file_name(file) + ": " + error.toUtf8();
    return png;
}

// What drawing one file has to say: the line to report when it failed, and
// notes about a picture that was drawn.
struct Outcome {
    QByteArray failure;
    QList<QByteArray> notes;
};

// Draws every file and writes its picture; what each says, in the order of
// the files.
std::vector<Outcome> _draw_and_write_all(const QStringList &files, const QList<PictureTarget> &targets,
                                         const Drawing &drawing, const TileSet &tiles, QIODevice &out, QIODevice &err)
{
    // Encoding the PNG costs far more than drawing, so a pack is drawn on
    // every core; the set of pictures is shared.
    std::vector<Outcome> outcomes(static_cast<std::size_t>(files.size()));
    // A picture that memory ran out for is marked without taking more; its
    // line is made once every picture is done and their memory is free.
    std::vector<char> out_of_memory(static_cast<std::size_t>(files.size()), 0);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++) {
            QByteArray &failure = outcomes[std::size_t(i)].failure;
            // Memory can run out anywhere in reading, drawing, encoding and
            // writing (other pictures are drawn meanwhile): that is this
            // picture's failure, and the others are still drawn, on this
            // thread too, with the memory it held given back.
            try {
                const std::optional<QByteArray> png =
                    _draw(files[i], drawing, tiles, &failure, &outcomes[std::size_t(i)].notes);
                if (!png)
                    continue;
                const PictureTarget &target = targets[targets.size() == 1 ? 0 : i];
                QString error;
                if (write_picture(target, *png, out, err, &error))
                    continue;
                failure = "cannot write " + printable_target_name(target) + ": " + error.toUtf8();
            } catch (const std::bad_alloc &) {
                out_of_memory[std::size_t(i)] = 1;
            }
        }
    };
    const int rows = drawing.palette ? BOARD_ROWS : GRID_HEIGHT;
    const int helpers = drawing_helpers(
        files.size(), qint64(GRID_WIDTH) * drawing.cell_size * rows * drawing.cell_size * qint64(sizeof(QRgb)));
    draw_on_threads(helpers, work);
    for (qsizetype i = 0; i < files.size(); ++i)
        if (out_of_memory[std::size_t(i)])
            outcomes[std::size_t(i)].failure = "cannot draw " + printable_file_name(files[i]) + ": " + OUT_OF_MEMORY;
    return outcomes;
}

// A note leaves the exit status alone: its picture was written.
int _report(const CommandCall &call, const std::vector<Outcome> &outcomes)
{
    int status = 0;
    for (const Outcome &outcome : outcomes) {
        for (const QByteArray &note : outcome.notes)
            report_error(call, note);
        if (!outcome.failure.isEmpty())
            status = report_error(call, outcome.failure);
    }
    return status;
}

} // namespace

bool load_tile_pictures(TileSet &tiles, const CommandCall &call)
{
    const QString images = program_images_dir(); // where the editor finds them
    tiles.load(images);
    const QStringList missing = _missing_pictures(tiles);
    if (missing.isEmpty())
        return true;
    report_error(call,
                 QStringLiteral("tile pictures missing from %1: %2")
                     .arg(QDir::toNativeSeparators(images), missing.join(QStringLiteral(", ")))
                     .toUtf8());
    return false;
}

int run_render(const CommandCall &call)
{
    QIODevice &out = call.out;
    QIODevice &err = call.err;
    CommandOptions options(call, RENDER_HELP);
    const QCommandLineOption &size_option = options.option("cell-size", QString::number(DEFAULT_CELL_SIZE));
    const QCommandLineOption &board_option = options.option("board");
    const QCommandLineOption &output_option = options.option("o");
    const QCommandLineOption &diff_option = options.option("diff");
    const QCommandLineOption &route_option = options.option("route");
    if (const std::optional<int> done = options.parse())
        return *done;

    bool number = false;
    const int c = options.value(size_option).toInt(&number);
    if (!number || !is_usable_cell_size(c))
        return options.usage_error(QStringLiteral("--cell-size must be a whole number from 1 to %1, not '%2'")
                                       .arg(MAX_CELL_SIZE)
                                       .arg(options.value(size_option)));
    const QStringList files = options.operands();
    if (files.isEmpty())
        return options.usage_error(options.is_set(diff_option) ? QStringLiteral("--diff OLD needs the NEW file")
                                                               : QStringLiteral("no FILE to render"));
    const bool diff = options.is_set(diff_option);
    // Two kinds of frame in one picture could not be told apart.
    if (diff && options.is_set(route_option))
        return options.usage_error(QStringLiteral("--diff and --route frame cells for different reasons; give one"));
    if (diff && (files.size() > 1 || options.values(diff_option).size() > 1))
        return options.usage_error(QStringLiteral("--diff compares one OLD with one NEW file"));
    if (!options.is_set(output_option))
        return options.usage_error(QStringLiteral("no output given (-o OUT.png, -o - or -o DIR/)"));
    const QString output = options.value(output_option);
    if (output.isEmpty())
        return options.usage_error(QStringLiteral("the output name is empty"));
    const bool to_stdout = output == QStringLiteral("-");
    const bool to_folder =
        !to_stdout && (output.endsWith(QLatin1Char('/')) || output.endsWith(QDir::separator()) || is_folder(output));
    if (files.size() > 1 && !to_folder)
        return options.usage_error(QStringLiteral("several files need a folder to write into (-o DIR/)"));

    Drawing drawing{c, options.is_set(board_option), std::nullopt, options.is_set(route_option)};
    QStringList levels = files;
    if (diff) {
        const std::optional<LevelArgument> old_level = read_level(call, options.value(diff_option));
        if (!old_level)
            return 2;
        drawing.compared_with = decode_grid(QStringView(*old_level->text));
        levels << old_level->argument;
    }

    QString problem;
    const QList<PictureTarget> targets = picture_targets(files, output, to_stdout, to_folder, &problem);
    if (targets.isEmpty())
        return options.usage_error(problem);
    // Before anything is written: a picture over its own level (or the one
    // it is compared with) would destroy it.
    if (const QList<QByteArray> clashes = targets_onto_levels(levels, targets, out, err); !clashes.isEmpty()) {
        for (const QByteArray &clash : clashes)
            report_error(call, clash);
        return 2;
    }
    TileSet tiles;
    if (!load_tile_pictures(tiles, call))
        return 2;
    // The trailing slash says a folder is meant, so it is made when missing.
    if (QString error; to_folder && !make_folder(output, &error)) {
        return report_error(call, "cannot make the folder " + printable_file_name(output) + ": " + error.toUtf8());
    }
#ifdef Q_OS_UNIX
    remove_temporary_files_on_fatal_signals();
#endif
    return _report(call, _draw_and_write_all(files, targets, drawing, tiles, out, err));
}

} // namespace ow::levels
