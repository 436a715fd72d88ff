#include "render_command.h"

#include "board_geometry.h"
#include "board_painter.h"
#include "level_file.h"
#include "level_text.h"
#include "tile_set.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace ow {

namespace {

const char *const USAGE =
    "usage: razirava-levels render [--cell-size N] [--board] FILE -o OUT.png\n"
    "       razirava-levels render [--cell-size N] [--board] FILE... -o DIR/\n";

void _print_error(const QString &text)
{
    std::fprintf(stderr, "razirava-levels: %s\n", text.toLocal8Bit().constData());
}

int _usage_error(const QString &text)
{
    _print_error(text);
    std::fputs(USAGE, stderr);
    return 2;
}

// The pictures live where the editor finds them: in "images" beside the
// program (the installed program is reached through a link, which the
// application path has already resolved).
QString _images_dir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("images"));
}

QStringList _missing_pictures(const TileSet &tiles)
{
    QStringList missing;
    for (const auto &[ct, name] : CELL_IMAGE)
        if (!tiles.has(ct))
            missing << QString::fromLatin1(name);
    return missing;
}

bool _write_png(QIODevice &device, const QImage &image, QString *error)
{
    QImageWriter writer(&device, "png");
    if (writer.write(image))
        return true;
    *error = writer.errorString();
    return false;
}

bool _write_png_file(const QString &path, const QImage &image, QString *error)
{
    // A device or a pipe named as the output (/dev/stdout, a FIFO) is written
    // straight into: renaming a file over it would replace the node itself.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = file.errorString();
            return false;
        }
        if (!_write_png(file, image, error))
            return false;
        // Buffered: a full device only says so when the bytes leave.
        if (!file.flush()) {
            *error = file.errorString();
            return false;
        }
        return true;
    }
    // Otherwise written aside and renamed over the old picture, so a failed
    // or interrupted run never leaves half a PNG where a good one was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!_write_png(file, image, error))
        return false;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool _write_png_stdout(const QImage &image, QString *error)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    if (!_write_png(out, image, error))
        return false;
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

int run_render(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help_option({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Show this help."));
    const QCommandLineOption size_option(QStringLiteral("cell-size"),
                                         QStringLiteral("Edge of a cell in pixels (default 20)."),
                                         QStringLiteral("N"), QString::number(DEFAULT_CELL_SIZE));
    const QCommandLineOption board_option(QStringLiteral("board"),
                                          QStringLiteral("The whole board: grid, gap and palette."));
    const QCommandLineOption output_option(QStringLiteral("o"),
                                           QStringLiteral("The PNG to write, - for standard output, or a folder "
                                                          "ending in / for several files."),
                                           QStringLiteral("OUT"));
    parser.addOptions({help_option, size_option, board_option, output_option});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Level files."));
    // The parser wants the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("razirava-levels render")} + arguments))
        return _usage_error(parser.errorText());
    if (parser.isSet(help_option)) {
        std::fputs(USAGE, stdout);
        std::fputs("\nDraws each level as the editor shows it, pixel for pixel.\n\n"
                   "  --cell-size N  edge of a cell in pixels, 1 to ",
                   stdout);
        std::printf("%d (default %d)\n", MAX_CELL_SIZE, DEFAULT_CELL_SIZE);
        std::fputs("  --board        the whole board as the editor shows it after opening the file:\n"
                   "                 grid, gap row (transparent) and palette (28N x 22N);\n"
                   "                 without it the 19 rows of the grid only (28N x 19N)\n"
                   "  -o OUT         the PNG to write; - writes it to standard output;\n"
                   "                 a folder (DIR/) takes DIR/NAME.png for each FILE\n",
                   stdout);
        return 0;
    }

    bool number = false;
    const int c = parser.value(size_option).toInt(&number);
    if (!number || !is_usable_cell_size(c))
        return _usage_error(QStringLiteral("--cell-size must be a whole number from 1 to %1, not \"%2\"")
                                .arg(MAX_CELL_SIZE)
                                .arg(parser.value(size_option)));
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return _usage_error(QStringLiteral("no level file given"));
    if (!parser.isSet(output_option))
        return _usage_error(QStringLiteral("no output given (-o OUT.png, -o - or -o DIR/)"));
    const QString output = parser.value(output_option);
    if (output.isEmpty())
        return _usage_error(QStringLiteral("the output name is empty"));
    const bool to_stdout = output == QStringLiteral("-");
    const bool to_folder = !to_stdout && (output.endsWith(QLatin1Char('/')) || output.endsWith(QDir::separator())
                                          || QFileInfo(output).isDir());
    if (files.size() > 1 && !to_folder)
        return _usage_error(QStringLiteral("several files need a folder to write into (-o DIR/)"));

    // Each picture's name in the folder: the file's name without its last
    // extension. Two files of one name would overwrite each other.
    QStringList targets;
    if (to_folder) {
        QHash<QString, QString> taken;
        for (const QString &file : files) {
            const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".png");
            if (taken.contains(name))
                return _usage_error(QStringLiteral("%1 and %2 would both be written to %3")
                                        .arg(taken.value(name), file, name));
            taken.insert(name, file);
            targets << QDir(output).filePath(name);
        }
    } else {
        targets << output;
    }

    const QString images = _images_dir();
    const TileSet tiles(images);
    const QStringList missing = _missing_pictures(tiles);
    if (!missing.isEmpty()) {
        _print_error(QStringLiteral("tile pictures missing from %1: %2")
                         .arg(QDir::toNativeSeparators(images), missing.join(QStringLiteral(", "))));
        return 2;
    }

    // Encoding the PNG costs far more than drawing, so a pack is drawn on
    // every core; the set of pictures is shared, and each file's outcome is
    // reported in the order the files were given.
    const bool palette = parser.isSet(board_option);
    std::vector<QString> errors(static_cast<std::size_t>(files.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++) {
            QString error;
            const std::optional<QString> text = read_level_file(files[i], &error);
            if (!text) {
                errors[std::size_t(i)] = QStringLiteral("%1: %2").arg(files[i], error);
                continue;
            }
            // The board right after opening the file: the palette shows the
            // selection every editor starts with.
            const QImage image
                = board_image(BoardScene{decode_grid(QStringView(*text)), c, palette, PLACEABLE_TYPES.front()}, tiles);
            const bool written
                = to_stdout ? _write_png_stdout(image, &error) : _write_png_file(targets[i], image, &error);
            if (!written)
                errors[std::size_t(i)] = QStringLiteral("cannot write %1: %2")
                                             .arg(to_stdout ? QStringLiteral("standard output") : targets[i], error);
        }
    };
    const auto helpers = std::min<qsizetype>(files.size(), std::max(1U, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (qsizetype k = 0; k < helpers; ++k)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();

    int status = 0;
    for (const QString &error : errors)
        if (!error.isEmpty()) {
            _print_error(error);
            status = 2;
        }
    return status;
}

} // namespace ow
