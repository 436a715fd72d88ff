#include "render_command.h"

#include "board_geometry.h"
#include "command_line.h"
#include "board_painter.h"
#include "level_argument.h"
#include "level_file.h"
#include "level_text.h"
#include "tile_set.h"

#include <QCoreApplication>
#include <QFileDevice>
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

namespace ow::levels {

namespace {

const char *const RENDER_HELP =
    "Draws each level FILE exactly as the level editor shows it after opening\n"
    "that file, and writes it as a PNG picture. Needs no display.\n"
    "\n"
    "Options:\n"
    "  --cell-size N  edge of a cell in pixels, 1 to 98 (default 20)\n"
    "  --board        the whole board: the grid, the gap row (transparent where\n"
    "                 the editor shows the window) and the palette, 28N x 22N;\n"
    "                 without it the 19 rows of the grid only, 28N x 19N\n"
    "  -o OUT         the PNG to write; - writes it to standard output; a folder\n"
    "                 (DIR/, or one that exists) takes DIR/NAME.png for each FILE\n"
    "  -h, --help     show this help\n"
    "\n"
    "Exit status: 0 when every picture was written, 2 for a usage error, a file\n"
    "that cannot be read, missing tile pictures or a picture that cannot be\n"
    "written (the other files are still drawn).\n";

void _print_error(QIODevice &err, const QByteArray &text)
{
    err.write(QByteArray(PROGRAM_NAME) + ": " + text + '\n');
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

bool _write_png_out(QIODevice &out, const QImage &image, QString *error)
{
    if (!_write_png(out, image, error))
        return false;
    // A pipe or device only reports a failure when the bytes leave.
    if (auto *file = qobject_cast<QFileDevice *>(&out); file && !file->flush()) {
        *error = file->errorString();
        return false;
    }
    return true;
}

// Names the tool cannot hand to the system byte for byte (on Unix, bytes that
// are not UTF-8) would write a picture under another name.
bool _writable_name(const QString &name)
{
    return name.isValidUtf16();
}

} // namespace

int run_render(const CommandCall &call)
{
    QIODevice &out = call.out;
    QIODevice &err = call.err;
    CommandOptions options(call, RENDER_HELP);
    const QCommandLineOption size_option(QStringLiteral("cell-size"), QString(), QStringLiteral("N"),
                                         QString::number(DEFAULT_CELL_SIZE));
    const QCommandLineOption board_option(QStringLiteral("board"));
    const QCommandLineOption output_option(QStringLiteral("o"), QString(), QStringLiteral("OUT"));
    options.add({size_option, board_option, output_option});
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
        return options.usage_error(QStringLiteral("no FILE to render"));
    if (!options.is_set(output_option))
        return options.usage_error(QStringLiteral("no output given (-o OUT.png, -o - or -o DIR/)"));
    const QString output = options.value(output_option);
    if (output.isEmpty())
        return options.usage_error(QStringLiteral("the output name is empty"));
    const bool to_stdout = output == QStringLiteral("-");
    const bool to_folder = !to_stdout
        && (output.endsWith(QLatin1Char('/')) || output.endsWith(QDir::separator()) || QFileInfo(output).isDir());
    if (files.size() > 1 && !to_folder)
        return options.usage_error(QStringLiteral("several files need a folder to write into (-o DIR/)"));

    // Each picture's name in the folder: the file's name without its last
    // extension. Two files of one name would overwrite each other.
    QStringList targets;
    if (to_stdout) {
        targets << QString();
    } else if (to_folder) {
        QHash<QString, QString> taken;
        for (const QString &file : files) {
            const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".png");
            if (taken.contains(name))
                return options.usage_error(QStringLiteral("%1 and %2 would both be written to %3")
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
        _print_error(err, QStringLiteral("tile pictures missing from %1: %2")
                              .arg(QDir::toNativeSeparators(images), missing.join(QStringLiteral(", ")))
                              .toUtf8());
        return 2;
    }

    // Encoding the PNG costs far more than drawing, so a pack is drawn on
    // every core; the set of pictures is shared, and each file's outcome is
    // reported in the order the files were given.
    const bool palette = options.is_set(board_option);
    std::vector<QByteArray> errors(static_cast<std::size_t>(files.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++) {
            QByteArray &failure = errors[std::size_t(i)];
            const LevelArgument level = read_level_argument(files[i]);
            if (!level.text) {
                failure = level.printable + ": " + level.error.toUtf8();
                continue;
            }
            // The board right after opening the file: the palette shows the
            // selection every editor starts with.
            const QImage image = board_image(
                BoardScene{decode_grid(QStringView(*level.text)), c, palette, PLACEABLE_TYPES.front()}, tiles);
            const QString &target = targets[to_stdout ? 0 : i];
            QString error;
            bool written = false;
            if (to_stdout)
                written = _write_png_out(out, image, &error);
            else if (!_writable_name(target))
                error = QStringLiteral("the name is not valid UTF-8");
            else
                written = _write_png_file(target, image, &error);
            if (!written)
                failure = "cannot write " + (to_stdout ? QByteArray("standard output") : printable_file_name(target))
                    + ": " + error.toUtf8();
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
    for (const QByteArray &failure : errors)
        if (!failure.isEmpty()) {
            _print_error(err, failure);
            status = 2;
        }
    return status;
}

} // namespace ow::levels
