#include "cell_types.h"

namespace ow {

const std::map<char, CellType> CHAR_TO_TYPE = {
    {'-', CellType::BAR},
    {' ', CellType::EMPTY},
    {'*', CellType::BRICK},
    {'@', CellType::CRATE},
    {'D', CellType::DOOR},
    {'E', CellType::BUNNY},
    {'1', CellType::SCARED_BUNNY},
    {'2', CellType::SMART_BUNNY},
    {'G', CellType::CANDY},
    {'P', CellType::BEAR},
    {'|', CellType::LADDER},
    {'>', CellType::MOVING_BRICK_RIGHT},
    {'<', CellType::MOVING_BRICK_LEFT},
    {'^', CellType::MOVING_BRICK_UP},
    {'v', CellType::MOVING_BRICK_DOWN},
    {'#', CellType::SOLID_BRICK},
};

const std::map<CellType, char> TYPE_TO_CHAR = [] {
    std::map<CellType, char> inverse;
    for (const auto &[ch, ct] : CHAR_TO_TYPE)
        inverse.emplace(ct, ch);
    return inverse;
}();

const std::array<std::pair<CellType, const char *>, 17> CELL_IMAGE = {{
    {CellType::BAR, "Bar.png"},
    {CellType::BRICK, "Brick.png"},
    {CellType::CRATE, "Crate.png"},
    {CellType::DOOR, "Door.png"},
    {CellType::BUNNY, "Enemy.png"},
    {CellType::SCARED_BUNNY, "ScaredBunny.png"},
    {CellType::SMART_BUNNY, "SmartBunny.png"},
    {CellType::CANDY, "Gold.png"},
    {CellType::BEAR, "Hero.png"},
    {CellType::LADDER, "Ladder.png"},
    {CellType::MOVING_BRICK_UP, "MovingBrickUp.png"},
    {CellType::MOVING_BRICK_DOWN, "MovingBrickDown.png"},
    {CellType::MOVING_BRICK_LEFT, "MovingBrickLeft.png"},
    {CellType::MOVING_BRICK_RIGHT, "MovingBrickRight.png"},
    {CellType::SOLID_BRICK, "SolidBrick.png"},
    {CellType::EMPTY, "Empty.png"},
    {CellType::ERASER, "Eraser.png"},
}};

const std::array<CellType, 16> PLACEABLE_TYPES = {
    CellType::BAR,
    CellType::BRICK,
    CellType::CRATE,
    CellType::DOOR,
    CellType::BUNNY,
    CellType::SCARED_BUNNY,
    CellType::SMART_BUNNY,
    CellType::CANDY,
    CellType::BEAR,
    CellType::LADDER,
    CellType::SOLID_BRICK,
    CellType::MOVING_BRICK_UP,
    CellType::MOVING_BRICK_DOWN,
    CellType::MOVING_BRICK_LEFT,
    CellType::MOVING_BRICK_RIGHT,
    CellType::ERASER,
};

namespace {
// Built once from CHAR_TO_TYPE so the two can never disagree.
const std::array<CellType, 256> CHAR_TABLE = [] {
    std::array<CellType, 256> table{};
    table.fill(CellType::INVALID);
    for (const auto &[ch, ct] : CHAR_TO_TYPE)
        table[static_cast<unsigned char>(ch)] = ct;
    return table;
}();
} // namespace

CellType char_to_type(char ch)
{
    return CHAR_TABLE[static_cast<unsigned char>(ch)];
}

bool is_bunny(CellType ct)
{
    return ct == CellType::BUNNY || ct == CellType::SCARED_BUNNY || ct == CellType::SMART_BUNNY;
}

bool is_crate(CellType ct)
{
    return ct == CellType::CRATE;
}

bool is_moving_brick(CellType ct)
{
    return ct == CellType::MOVING_BRICK_UP || ct == CellType::MOVING_BRICK_DOWN || ct == CellType::MOVING_BRICK_LEFT
        || ct == CellType::MOVING_BRICK_RIGHT;
}

bool is_singleton(CellType ct)
{
    return ct == CellType::BEAR || ct == CellType::DOOR;
}

char get_cell_char(CellType ct)
{
    // A flat table: the encoder calls this for every cell of every request.
    static const std::array<char, 256> chars = [] {
        std::array<char, 256> table{};
        table.fill(' ');
        for (const auto &[type, ch] : TYPE_TO_CHAR)
            table[static_cast<std::uint8_t>(type)] = ch;
        return table;
    }();
    return chars[static_cast<std::uint8_t>(ct)];
}

const char *cell_type_name(CellType ct)
{
    switch (ct) {
    case CellType::BAR:
        return "bar";
    case CellType::BRICK:
        return "brick";
    case CellType::CRATE:
        return "crate";
    case CellType::DOOR:
        return "door";
    case CellType::BUNNY:
        return "bunny";
    case CellType::SCARED_BUNNY:
        return "scared bunny";
    case CellType::SMART_BUNNY:
        return "smart bunny";
    case CellType::CANDY:
        return "candy";
    case CellType::BEAR:
        return "bear";
    case CellType::LADDER:
        return "ladder";
    case CellType::SOLID_BRICK:
        return "solid brick";
    case CellType::MOVING_BRICK_UP:
        return "moving brick up";
    case CellType::MOVING_BRICK_DOWN:
        return "moving brick down";
    case CellType::MOVING_BRICK_LEFT:
        return "moving brick left";
    case CellType::MOVING_BRICK_RIGHT:
        return "moving brick right";
    case CellType::EMPTY:
        return "empty";
    case CellType::ERASER:
        return "eraser";
    case CellType::INVALID:
        break;
    }
    return "invalid";
}

} // namespace ow
