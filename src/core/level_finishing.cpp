#include "level_finishing.h"

#include "bear_moves.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ow {

namespace {

// The strongly connected components of the cells reached from the start,
// numbered as Tarjan's algorithm completes them: a component reached from
// another always has the smaller number, so counting down is an order in
// which every component comes after all that lead to it. Each reached cell's
// moves are worked out once, here, for every later pass.
struct Components {
    std::array<int, CELL_COUNT> of{}; // -1 for a cell not reached
    std::array<BearMoves, CELL_COUNT> moves{};
    // The reached cells grouped by component, component 0's first.
    std::vector<int> cells;
    std::vector<int> first; // component c's cells start at cells[first[c]]; one extra entry at the end

    int count() const { return int(first.size()) - 1; }
    bool reached(int cell) const { return of[cell] >= 0; }
};

void _find_components(const Grid &grid, int start, Components &result)
{
    result.of.fill(-1);
    result.cells.reserve(CELL_COUNT);
    result.first.push_back(0);
    if (grid[cell_x(start)][cell_y(start)] == CellType::SOLID_BRICK)
        return;
    // Iterative, so that a long corridor cannot run the call stack out.
    std::array<int, CELL_COUNT> index;
    std::array<int, CELL_COUNT> low{};
    std::array<bool, CELL_COUNT> on_stack{};
    index.fill(-1);
    struct Frame {
        int cell;
        int next;
    };
    std::vector<Frame> calls;
    std::vector<int> stack;
    calls.reserve(CELL_COUNT);
    stack.reserve(CELL_COUNT);
    int counter = 0;
    const auto enter = [&](int cell) {
        index[cell] = low[cell] = counter++;
        result.moves[cell] = bear_moves(grid, cell);
        stack.push_back(cell);
        on_stack[cell] = true;
        calls.push_back({cell, 0});
    };
    enter(start);
    while (!calls.empty()) {
        Frame &frame = calls.back();
        const BearMoves &moves = result.moves[frame.cell];
        if (frame.next < moves.count) {
            const int next = moves.cells[frame.next++];
            if (index[next] < 0)
                enter(next);
            else if (on_stack[next])
                low[frame.cell] = std::min(low[frame.cell], index[next]);
            continue;
        }
        const int cell = frame.cell;
        calls.pop_back();
        if (!calls.empty())
            low[calls.back().cell] = std::min(low[calls.back().cell], low[cell]);
        if (low[cell] != index[cell])
            continue;
        const int component = result.count();
        int member;
        do {
            member = stack.back();
            stack.pop_back();
            on_stack[member] = false;
            result.of[member] = component;
            result.cells.push_back(member);
        } while (member != cell);
        result.first.push_back(int(result.cells.size()));
    }
}

// Sets of candies, one bit per candy in reading order, one set per component.
class CandySets
{
public:
    CandySets(int components, int candies) : _words((candies + 63) / 64), _bits(std::size_t(components) * _words) {}

    void add(int component, int candy) { _at(component)[candy / 64] |= std::uint64_t(1) << (candy % 64); }
    void unite(int into, int from)
    {
        std::uint64_t *to = _at(into);
        const std::uint64_t *other = _at(from);
        for (int w = 0; w < _words; ++w)
            to[w] |= other[w];
    }
    const std::uint64_t *words(int component) const { return _at(component); }
    int word_count() const { return _words; }

private:
    std::uint64_t *_at(int component) { return _bits.data() + std::size_t(component) * _words; }
    const std::uint64_t *_at(int component) const { return _bits.data() + std::size_t(component) * _words; }

    int _words;
    std::vector<std::uint64_t> _bits;
};

// The first candy before `candy` in neither set, or -1.
int _first_outside(const std::uint64_t *a, const std::uint64_t *b, int candy)
{
    for (int w = 0; w * 64 < candy; ++w) {
        std::uint64_t outside = ~(a[w] | b[w]);
        if ((w + 1) * 64 > candy)
            outside &= (std::uint64_t(1) << (candy % 64)) - 1;
        if (outside) {
            int bit = 0;
            while (!((outside >> bit) & 1))
                ++bit;
            return w * 64 + bit;
        }
    }
    return -1;
}

} // namespace

FinishingFaults finishing_faults(const Grid &grid)
{
    FinishingFaults faults;
    faults.start = fill_start(grid);
    std::vector<int> candies;
    std::vector<int> doors;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const CellType ct = grid[cell_x(cell)][cell_y(cell)];
        if (ct == CellType::CANDY)
            candies.push_back(cell);
        else if (ct == CellType::DOOR)
            doors.push_back(cell);
    }
    if (candies.empty() && doors.empty())
        return faults;

    Components graph;
    _find_components(grid, faults.start, graph);
    for (const int door : doors)
        if (!graph.reached(door))
            faults.unreachable_doors.push_back(door);
    // A candy out of reach is its own rule's finding; what one run can or
    // cannot do is only a question once every candy can be reached.
    if (candies.empty() || std::any_of(candies.begin(), candies.end(), [&](int c) { return !graph.reached(c); }))
        return faults;

    const int candy_count = int(candies.size());
    if (candy_count > 1) {
        // For each component, the candies it leads to (its own among them)
        // and those that lead to it: two candies can be taken in one run
        // exactly when one leads to the other. Each is a pass over the
        // components in order, every move between two components seen once.
        const int count = graph.count();
        CandySets leads_to(count, candy_count);
        CandySets led_from(count, candy_count);
        for (int k = 0; k < candy_count; ++k) {
            leads_to.add(graph.of[candies[k]], k);
            led_from.add(graph.of[candies[k]], k);
        }
        const auto moves_out = [&](int component, auto &&visit) {
            for (int i = graph.first[component]; i < graph.first[component + 1]; ++i)
                for (const int next : graph.moves[graph.cells[i]])
                    if (graph.of[next] != component)
                        visit(graph.of[next]);
        };
        // Components a move leads to have smaller numbers: done before.
        for (int c = 0; c < count; ++c)
            moves_out(c, [&](int to) { leads_to.unite(c, to); });
        // Those that lead here have larger numbers: counting down, each is
        // done before it hands its set on.
        for (int c = count - 1; c >= 0; --c)
            moves_out(c, [&](int to) { led_from.unite(to, c); });
        for (int k = 1; k < candy_count; ++k) {
            const int component = graph.of[candies[k]];
            const int earlier = _first_outside(leads_to.words(component), led_from.words(component), k);
            if (earlier >= 0)
                faults.candy_traps.push_back({candies[k], candies[earlier]});
        }
    }
    if (!faults.candy_traps.empty() || doors.size() != 1 || !graph.reached(doors.front()))
        return faults;

    // With no trap the candies' components lie on one chain, and the last
    // of them, the one every other leads to, has the smallest number.
    int last = candies.front();
    for (const int candy : candies)
        if (graph.of[candy] < graph.of[last])
            last = candy;
    CellSet door;
    door.set(std::size_t(doors.front()));
    if (way_to_nearest(grid, last, door).empty()) {
        faults.stranded_door = doors.front();
        faults.last_candy = last;
    }
    return faults;
}

} // namespace ow
