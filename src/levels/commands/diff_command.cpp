#include "diff_command.h"

#include "json_writer.h"
#include "level_argument.h"
#include "level_file_merge.h"
#include "level_text.h"
#include "output_stream.h"
#include "record_writer.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ow::levels {

namespace {

const CommandHelp DIFF_HELP{
    "Lists each cell that differs between the levels OLD and NEW, read as the\n"
    "level editor reads them, in reading order:\n"
    "\n"
    "  NEW:LINE:COLUMN: (X, Y) OLD-TYPE -> NEW-TYPE\n"
    "  NEW: (X, Y) OLD-TYPE -> NEW-TYPE        (a cell NEW's text does not reach)\n"
    "\n"
    "LINE and COLUMN are where the cell's character stands in NEW.\n",
    "A patch made from git's diff with this textconv holds cell lines, which\n"
    "git apply cannot apply; make patches with 'git format-patch' or with\n"
    "'git diff --no-textconv' instead.\n"};

struct ChangedCell {
    int x = 0;
    int y = 0;
    CellType old_type = CellType::EMPTY;
    CellType new_type = CellType::EMPTY;
    TextPosition position; // in NEW; {0, 0} where NEW's text does not reach
};

void _write_line(OutputStream &out, const LevelArgument &file, const ChangedCell &cell)
{
    out << file.printable;
    if (cell.position.line > 0)
        out << ':' << qint64(cell.position.line) << ':' << qint64(cell.position.column);
    out << ": (" << qint64(cell.x) << ", " << qint64(cell.y) << ") " << cell_type_name(cell.old_type) << " -> "
        << cell_type_name(cell.new_type) << '\n';
}

// Members as check --json has them (sorted by name, null where there is no
// number), with the two types.
void _write_members(JsonWriter &json, const LevelArgument &file, const ChangedCell &cell)
{
    const bool placed = cell.position.line > 0;
    json.key("column").number_or_null(placed, cell.position.column);
    json.key("file").value(file.json);
    json.key("line").number_or_null(placed, cell.position.line);
    json.key("new").value(QLatin1String(cell_type_name(cell.new_type)));
    json.key("old").value(QLatin1String(cell_type_name(cell.old_type)));
    json.key("x").value(cell.x);
    json.key("y").value(cell.y);
}

// A level as git's textconv wants it: one line per cell in reading order,
// so that a changed cell is a changed line and nothing else moves. Only a
// plain level, by the very test the merge driver uses: any other file under
// the same pattern (a README, credits, a level with a note, one git left
// conflicted) comes out byte for byte, so that git shows its text as text,
// and a change that no cell carries (a note) is never hidden.
int _textconv(const CommandCall &call, const QString &argument)
{
    const LevelArgument level = read_level_argument(argument);
    OutputStream out(call.out);
    QString not_plain;
    const std::optional<Grid> plain = level.text ? clean_level_grid(*level.text, &not_plain) : std::nullopt;
    if (plain) {
        const Grid &grid = *plain;
        for (int y = 0; y < GRID_HEIGHT; ++y)
            for (int x = 0; x < GRID_WIDTH; ++x)
                out << '(' << qint64(x) << ", " << qint64(y) << ") " << cell_type_name(grid[x][y]) << '\n';
    } else {
        // Only a regular file, opened without blocking: a FIFO or a device
        // could keep git waiting for ever.
        QFile file;
#ifdef Q_OS_WIN
        file.setFileName(level.native);
        const bool opened = QFileInfo(level.native).isFile() && file.open(QIODevice::ReadOnly);
#else
        // By its bytes: a name that is not UTF-8 has no QString that finds it.
        const int fd = ::open(level.native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        const bool opened = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
            && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        if (fd >= 0 && !opened)
            ::close(fd);
#endif
        if (!opened)
            return report_error(call, level.printable + ": " + level.error.toUtf8());
        for (QByteArray piece = file.read(64 * 1024); !piece.isEmpty() && !out.failed(); piece = file.read(64 * 1024))
            out << piece;
    }
    return out.finish() ? 0 : report_unwritten(call, "the cells", out.error());
}

} // namespace

int run_diff(const CommandCall &call)
{
    CommandOptions options(call, DIFF_HELP);
    const QCommandLineOption &json_option = options.option("json");
    const QCommandLineOption &textconv_option = options.option("textconv");
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList files = options.operands();
    if (options.is_set(textconv_option)) {
        if (!files.isEmpty() || options.is_set(json_option) || options.values(textconv_option).size() > 1)
            return options.usage_error(QStringLiteral("--textconv takes one FILE and nothing else"));
        return _textconv(call, options.value(textconv_option));
    }
    if (files.size() != 2)
        return options.usage_error(files.size() < 2 ? QStringLiteral("diff needs two files, OLD and NEW")
                                                    : QStringLiteral("diff takes two files, OLD and NEW"));

    // Both named when both are refused, as cmp and diff do. A conflicted
    // file reads as a garbled level: every cell would differ.
    std::vector<LevelArgument> levels;
    if (const int refused = for_each_level(call, files, ConflictedLevel::REFUSED, [&](const LevelArgument &level) {
            levels.push_back(level);
            return 0;
        }))
        return refused;
    const LevelArgument &new_level = levels[1];
    const Grid old_grid = decode_grid(QStringView(*levels[0].text));
    const Grid new_grid = decode_grid(QStringView(*new_level.text));
    const CellPositions positions = cell_positions(*new_level.text);

    RecordWriter records(call.out, options.is_set(json_option) ? RecordForm::JSON : RecordForm::LINES);
    bool differ = false;
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            if (old_grid[x][y] == new_grid[x][y])
                continue;
            differ = true;
            const ChangedCell cell{x, y, old_grid[x][y], new_grid[x][y], positions.of(x, y)};
            records.add([&](OutputStream &out) { _write_line(out, new_level, cell); },
                        [&](JsonWriter &json) { _write_members(json, new_level, cell); });
        }
    }
    if (!records.finish())
        return report_unwritten(call, "the report", records.error());
    return differ ? 1 : 0;
}

} // namespace ow::levels
