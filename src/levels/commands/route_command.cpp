/*
 * Answers whether a level can be finished, either as one run from the bear through the candies to
 * the door or as the errors that rule a run out. The command parses its options, plans the route
 * from the level's text, and hands that one plan to a line form and a JSON form, so both report
 * the same result. Planning checks the text first and searches for a route only when the check
 * finds no error. The exit status comes from the plan, unless the report could not be written.
 */
#include "route_command.h"

#include "json_writer.h"
#include "level_argument.h"
#include "level_text.h"
#include "output_stream.h"
#include "record_writer.h"
#include "report_writer.h"

#include <optional>

namespace ow::levels {

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this file.
const char *const NO_RUN_MESSAGE = "no single run from the bear collects every candy and then reaches the door";

namespace {

const CommandHelp ROUTE_HELP{
    "Finds one run the bear can take in the level FILE from its start through\n"
    "every candy to the door, on the movement rules of the editor's Verify\n"
    "Level, and prints the number of moves and each candy in the order the run\n"
    "collects it:\n"
    "\n"
    "  FILE: MOVES moves through N candies to the door at (X, Y)\n"
    "  FILE:LINE:COLUMN: (X, Y) candy K after MOVES moves\n"
    "\n"
    "Between one candy and the next, and from the last to the door, the run\n"
    "takes a shortest way. When there is no run, prints the findings of check\n"
    "that say why instead (a level check finds an error in has none).\n",
    nullptr, "The movement rules and their limits are described in razirava-levels(1).\n"};

// Only 1 takes the singular, so a level without candy reads "0 candies".
QByteArray _plural(int n, const char *one, const char *many)
{
    return QByteArray::number(n) + ' ' + (n == 1 ? one : many);
}

QByteArray _cell(int cell)
{
    return '(' + QByteArray::number(cell_x(cell)) + ", " + QByteArray::number(cell_y(cell)) + ')';
}

// Needs a route that was found, since it reads the last cell of the run as the door.
void _write_route(OutputStream &out, const LevelArgument &file, const LevelRoute &route)
{
    out << file.printable << ": " << _plural(route.moves(), "move", "moves") << " through "
        << _plural(int(route.candy_steps.size()), "candy", "candies") << " to the door at " << _cell(route.cells.back())
        << '\n';
    const CellPositions positions = cell_positions(*file.text);
    int number = 0;
    // A step is both an index into route.cells and a count of moves: a candy with step 7 lies at
    // cells[7] and is printed as "after 7 moves".
    for (const int step : route.candy_steps) {
        const int cell = route.cells[std::size_t(step)];
        const TextPosition position = positions.of(cell_x(cell), cell_y(cell));
        out << file.printable << ':' << qint64(position.line) << ':' << qint64(position.column) << ": " << _cell(cell)
            << " candy " << qint64(++number) << " after " << _plural(step, "move", "moves") << '\n';
    }
}

// Why there is no run, as check writes its findings.
void _write_findings(OutputStream &out, const LevelArgument &file, const RoutePlan &plan)
{
    // At most one of the two parts prints: the general message needs an empty error list, and then
    // this loop writes nothing.
    for (const LevelFinding &finding : plan.errors)
        write_finding_line(out, file, finding);
    // In the shape of check's findings about a whole file.
    if (plan.unfinished_without_finding())
        out << file.printable << ": error: " << NO_RUN_MESSAGE << '\n';
}

// Each cell becomes an [x, y] pair, so two cells come out as [[3, 4], [3, 5]].
void _write_cells(JsonWriter &json, const std::vector<int> &cells)
{
    json.begin_array();
    for (const int cell : cells) {
        json.begin_array();
        json.value(cell_x(cell));
        json.value(cell_y(cell));
        json.end_array();
    }
    json.end_array();
}

// Members sorted by name, as the tool's other JSON has them; a finding as
// check --json writes it.
void _write_members(JsonWriter &json, const LevelArgument &file, const RoutePlan &plan)
{
    const LevelRoute &route = plan.route;
    // Null means there is no run, while an empty array means a run with no candy to collect.
    if (route.found()) {
        std::vector<int> candies;
        for (const int step : route.candy_steps)
            candies.push_back(route.cells[std::size_t(step)]);
        _write_cells(json.key("candies"), candies);
    } else {
        json.key("candies").value(nullptr);
    }
    // The sorted order is kept by hand here, so a new member has to be written at its alphabetical
    // place.
    json.key("file").value(file.json);
    json.key("findings").begin_array();
    for (const LevelFinding &finding : plan.errors)
        write_finding_json(json, file, finding);
    json.end_array();
    // The moves() argument is evaluated even without a run, so it must stay callable on an empty
    // route.
    json.key("moves").number_or_null(route.found(), route.moves());
    if (route.found())
        _write_cells(json.key("route"), route.cells);
    else
        json.key("route").value(nullptr);
}

} // namespace

RoutePlan plan_route(QStringView text)
{
    RoutePlan plan;
    check_level_text(text, [&](const LevelFinding &finding) {
        // Findings of lesser severity are dropped and do not stop the search.
        if (finding.severity() == Severity::ERROR)
            plan.errors.push_back(finding);
    });
    // With an error the route stays as default-constructed, which callers read as not found.
    if (plan.errors.empty())
        plan.route = level_route(decode_grid(text));
    return plan;
}

int run_route(const CommandCall &call)
{
    CommandOptions options(call, ROUTE_HELP);
    // Declared before parse() so that the option is known when the arguments are read.
    const QCommandLineOption &json_option = options.option("json");
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList files = options.operands();
    if (files.size() != 1)
        return options.usage_error(files.isEmpty() ? QStringLiteral("no FILE to route")
                                                   : QStringLiteral("route takes one FILE"));
    return for_each_level(call, files, ConflictedLevel::READ, [&](const LevelArgument &level) {
        const RoutePlan plan = plan_route(*level.text);
        RecordWriter records(call.out, options.is_set(json_option) ? RecordForm::JSON : RecordForm::LINES,
                             RecordDocument::ONE_OBJECT);
        records.add(
            [&](OutputStream &out) {
                if (plan.route.found())
                    _write_route(out, level, plan.route);
                else
                    _write_findings(out, level, plan);
            },
            [&](JsonWriter &json) { _write_members(json, level, plan); });
        // Finished before the status is chosen, because a failed write must override both 0 and 1.
        if (!records.finish())
            return report_unwritten(call, "the route", records.error());
        return plan.route.found() ? 0 : 1;
    });
}

} // namespace ow::levels
