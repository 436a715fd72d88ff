#pragma once
// The vocabulary of a level: grid dimensions, cell sizes, object limits, the
// cell kinds and the tables that tie each kind to its level-text character,
// its tile picture and its palette slot. Holds no mutable state.

#include <array>
#include <cstdint>
#include <map>

namespace ow {

constexpr int GRID_WIDTH = 28;
constexpr int GRID_HEIGHT = 19;
constexpr int NATIVE_CELL_SIZE = 20;
constexpr int DEFAULT_CELL_SIZE = 20;
constexpr int BIG_CELL_SIZE = 40;
constexpr int MAX_BUNNIES = 50;
constexpr int MAX_CRATES = 50;
constexpr int MAX_MOVING_BRICKS = 100;

// The order is the palette order; the numbers themselves mean nothing outside
// the process. One byte each keeps a whole grid at 532 bytes, cheap to copy.
enum class CellType : std::uint8_t {
    BAR,
    BRICK,
    CRATE,
    DOOR,
    BUNNY,
    SCARED_BUNNY,
    SMART_BUNNY,
    CANDY,
    BEAR,
    LADDER,
    SOLID_BRICK,
    MOVING_BRICK_UP,
    MOVING_BRICK_DOWN,
    MOVING_BRICK_LEFT,
    MOVING_BRICK_RIGHT,
    EMPTY,
    ERASER,
    INVALID,
};

// Level-text alphabet: one ASCII character per storable type.
extern const std::map<char, CellType> CHAR_TO_TYPE;
extern const std::map<CellType, char> TYPE_TO_CHAR;
// Tile picture file names, in the order they are loaded.
extern const std::array<std::pair<CellType, const char *>, 17> CELL_IMAGE;
// Palette slot k shows entry k.
extern const std::array<CellType, 16> PLACEABLE_TYPES;

// Fast lookup for the decoder's hot loop; INVALID for characters outside the alphabet.
CellType char_to_type(char ch);

bool is_bunny(CellType ct);
bool is_crate(CellType ct);
bool is_moving_brick(CellType ct);
bool is_singleton(CellType ct);
// A space for types without a character (ERASER, INVALID).
char get_cell_char(CellType ct);
// The type as reports name it, in lower case: "brick", "moving brick up".
const char *cell_type_name(CellType ct);

} // namespace ow
