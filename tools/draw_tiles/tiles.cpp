#include "tiles.h"

#include "canvas.h"
#include "palette.h"

namespace {

// ---------------------------------------------------------------------------
// Shared pieces
// ---------------------------------------------------------------------------

// Running-bond brickwork inside a rectangle. Bricks are 9x4 with one pixel of
// mortar, so a 20 px tile holds exactly two bricks per course and four courses,
// and neighbouring Brick tiles continue the pattern without a seam.
void _brick_wall(QImage &img, int left, int top, int width, int height)
{
    // Drawn on its own canvas first so bricks that run past the rectangle's
    // edges are clipped to it rather than spilling onto the neighbours.
    QImage wall = blank_image(width, height);
    wall.fill(pal::MORTAR);
    for (int course = 0; course * 5 < height; ++course) {
        const int y = course * 5;
        const int shift = (course % 2) ? 5 : 0;
        for (int x = shift - 10; x < width; x += 10) {
            fill(wall, x, y, 9, 4, pal::BRICK);
            hline(wall, x, x + 8, y, pal::BRICK_LIGHT);
            vline(wall, x, y, y + 3, pal::BRICK_LIGHT);
            hline(wall, x + 1, x + 8, y + 3, pal::BRICK_DARK);
            vline(wall, x + 8, y + 1, y + 3, pal::BRICK_DARK);
            // A couple of pits per brick so the wall looks like fired clay
            // rather than flat plastic; placed by position so it tiles.
            put(wall, x + 3 + course % 3, y + 1, pal::BRICK_DARK);
            put(wall, x + 6 - course % 2, y + 2, pal::BRICK_LIGHT);
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(img, left + x, top + y, wall.pixel(x, y));
}

// Raised square plate used by steel and moving blocks: two-pixel bevel lit from
// the top-left.
void _plate(QImage &img, QRgb light, QRgb base, QRgb dark, QRgb deep)
{
    fill(img, 0, 0, TILE_SIZE, TILE_SIZE, base);
    bevel(img, 0, 0, TILE_SIZE, TILE_SIZE, light, deep);
    bevel(img, 1, 1, TILE_SIZE - 2, TILE_SIZE - 2, light, dark);
}

// A round-headed rivet; 2x2 is the smallest that still shows which way the
// light falls.
void _rivet(QImage &img, int x, int y)
{
    put(img, x, y, pal::STEEL_LIGHT);
    put(img, x + 1, y, pal::STEEL);
    put(img, x, y + 1, pal::STEEL);
    put(img, x + 1, y + 1, pal::STEEL_DEEP);
}

// ---------------------------------------------------------------------------
// Blocks that fill the whole cell
// ---------------------------------------------------------------------------

QImage _draw_brick()
{
    QImage img = blank_image();
    _brick_wall(img, 0, 0, TILE_SIZE, TILE_SIZE);
    return img;
}

QImage _draw_solid_brick()
{
    // Steel plate with rivets and a sunken centre panel: grey, square and
    // bolted, so it never reads as the breakable red brickwork.
    QImage img = blank_image();
    _plate(img, pal::STEEL_LIGHT, pal::STEEL, pal::STEEL_DARK, pal::STEEL_DEEP);
    // Sunken panel: lit from the top-left, so its own top/left edges are in
    // shadow and its bottom/right edges catch the light.
    fill(img, 6, 6, 8, 8, pal::STEEL_DARK);
    bevel(img, 5, 5, 10, 10, pal::STEEL_DEEP, pal::STEEL_LIGHT);
    hline(img, 6, 13, 6, pal::STEEL_DEEP);
    vline(img, 6, 6, 13, pal::STEEL_DEEP);
    fill(img, 7, 7, 7, 7, pal::STEEL);
    _rivet(img, 3, 3);
    _rivet(img, 15, 3);
    _rivet(img, 3, 15);
    _rivet(img, 15, 15);
    return img;
}

QImage _draw_crate()
{
    QImage img = blank_image();
    // Recessed planks behind the frame, with a dark seam every four rows.
    fill(img, 0, 0, TILE_SIZE, TILE_SIZE, pal::WOOD);
    for (int y = 8; y <= 15; y += 4)
        hline(img, 4, 15, y, pal::WOOD_DARK);
    // Grain flecks, fixed so every crate is identical.
    put(img, 6, 6, pal::WOOD_DARK);
    put(img, 12, 10, pal::WOOD_DARK);
    put(img, 9, 14, pal::WOOD_DARK);

    // Diagonal brace from bottom-left to top-right, three pixels thick.
    for (int y = 4; y <= 15; ++y) {
        for (int x = 4; x <= 15; ++x) {
            const int d = x + y - 19;
            if (d == -1)
                put(img, x, y, pal::WOOD_LIGHT);
            else if (d == 0)
                put(img, x, y, pal::WOOD);
            else if (d == 1)
                put(img, x, y, pal::WOOD_DARK);
            else if (d == 2)
                put(img, x, y, pal::WOOD_DEEP);
        }
    }
    // The frame throws a shadow onto the recessed planks below and right of it.
    hline(img, 4, 15, 4, pal::WOOD_DEEP);
    vline(img, 4, 4, 15, pal::WOOD_DEEP);

    // Frame boards: outer dark edge so stacked crates stay separate.
    fill(img, 0, 0, TILE_SIZE, 4, pal::WOOD);
    fill(img, 0, 16, TILE_SIZE, 4, pal::WOOD);
    fill(img, 0, 0, 4, TILE_SIZE, pal::WOOD);
    fill(img, 16, 0, 4, TILE_SIZE, pal::WOOD);
    bevel(img, 0, 0, TILE_SIZE, TILE_SIZE, pal::WOOD_DEEP, pal::WOOD_DEEP);
    bevel(img, 1, 1, TILE_SIZE - 2, TILE_SIZE - 2, pal::WOOD_LIGHT, pal::WOOD_DARK);
    // Inner edge of the frame: the lit side faces down-right here.
    hline(img, 3, 16, 3, pal::WOOD_DARK);
    vline(img, 3, 3, 16, pal::WOOD_DARK);
    hline(img, 3, 16, 16, pal::WOOD_LIGHT);
    vline(img, 16, 3, 16, pal::WOOD_LIGHT);
    // Nails at the frame corners.
    put(img, 2, 2, pal::INK);
    put(img, 17, 2, pal::INK);
    put(img, 2, 17, pal::INK);
    put(img, 17, 17, pal::INK);
    return img;
}

enum class Direction { UP, DOWN, LEFT, RIGHT };

QImage _draw_moving_brick(Direction dir)
{
    QImage img = blank_image();
    _plate(img, pal::TEAL_LIGHT, pal::TEAL, pal::TEAL_DARK, pal::TEAL_DEEP);
    // Corner notches hint at a machine part rather than a building block.
    for (const auto &c : {std::pair{3, 3}, std::pair{15, 3}, std::pair{3, 15}, std::pair{15, 15}}) {
        put(img, c.first, c.second, pal::TEAL_DEEP);
        put(img, c.first + 1, c.second, pal::TEAL_DARK);
        put(img, c.first, c.second + 1, pal::TEAL_DARK);
        put(img, c.first + 1, c.second + 1, pal::TEAL_LIGHT);
    }

    // The arrow is described pointing up and turned for the other directions;
    // shading is worked out after turning, so the light stays top-left.
    Mask up;
    for (int y = 4; y <= 9; ++y)
        for (int x = 9 - (y - 4); x <= 10 + (y - 4); ++x)
            up.set(x, y);
    for (int y = 10; y <= 15; ++y)
        for (int x = 8; x <= 11; ++x)
            up.set(x, y);

    Mask arrow;
    for (int y = 0; y < TILE_SIZE; ++y) {
        for (int x = 0; x < TILE_SIZE; ++x) {
            if (!up.at(x, y))
                continue;
            switch (dir) {
            case Direction::UP:
                arrow.set(x, y);
                break;
            case Direction::DOWN:
                arrow.set(x, TILE_SIZE - 1 - y);
                break;
            case Direction::LEFT:
                arrow.set(y, x);
                break;
            case Direction::RIGHT:
                arrow.set(TILE_SIZE - 1 - y, x);
                break;
            }
        }
    }
    outline(img, arrow, pal::INK);
    shade(img, arrow, pal::YELLOW_LIGHT, pal::YELLOW, pal::YELLOW_DARK);
    return img;
}

QImage _draw_moving_brick_up()
{
    return _draw_moving_brick(Direction::UP);
}
QImage _draw_moving_brick_down()
{
    return _draw_moving_brick(Direction::DOWN);
}
QImage _draw_moving_brick_left()
{
    return _draw_moving_brick(Direction::LEFT);
}
QImage _draw_moving_brick_right()
{
    return _draw_moving_brick(Direction::RIGHT);
}

// ---------------------------------------------------------------------------
// Climbing
// ---------------------------------------------------------------------------

QImage _draw_ladder()
{
    // Rails run the full height and rungs repeat every 10 px, so stacked
    // ladders join without a visible seam.
    QImage img = blank_image();
    for (int y : {3, 13}) {
        hline(img, 4, 15, y, pal::INK);
        hline(img, 4, 15, y + 1, pal::WOOD_LIGHT);
        hline(img, 4, 15, y + 2, pal::WOOD_DARK);
        hline(img, 4, 15, y + 3, pal::INK);
    }
    for (int x : {1, 15}) {
        vline(img, x, 0, TILE_SIZE - 1, pal::INK);
        vline(img, x + 1, 0, TILE_SIZE - 1, pal::WOOD_LIGHT);
        vline(img, x + 2, 0, TILE_SIZE - 1, pal::WOOD_DARK);
        vline(img, x + 3, 0, TILE_SIZE - 1, pal::INK);
    }
    return img;
}

QImage _draw_bar()
{
    // A steel rod high in the cell so a hanging character's paws reach it.
    // It spans the full width so a row of bars reads as one long rod; the
    // collars at the cell edges mark where one bar joins the next.
    QImage img = blank_image();
    hline(img, 0, TILE_SIZE - 1, 3, pal::INK);
    hline(img, 0, TILE_SIZE - 1, 4, pal::STEEL_LIGHT);
    hline(img, 0, TILE_SIZE - 1, 5, pal::STEEL);
    hline(img, 0, TILE_SIZE - 1, 6, pal::STEEL_DARK);
    hline(img, 0, TILE_SIZE - 1, 7, pal::INK);
    for (int x : {0, TILE_SIZE - 2}) {
        fill(img, x, 2, 2, 7, pal::INK);
        vline(img, x + (x == 0 ? 0 : 1), 3, 7, pal::STEEL_DARK);
        put(img, x + (x == 0 ? 0 : 1), 3, pal::STEEL_LIGHT);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Door and pick-ups
// ---------------------------------------------------------------------------

QImage _draw_door()
{
    // Stone arch around a plank door; the stone keeps it apart from crates.
    QImage img = blank_image();
    Mask frame;
    Mask door;
    auto span = [](Mask &m, int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x)
            m.set(x, y);
    };
    span(frame, 1, 7, 12);
    span(frame, 2, 5, 14);
    span(frame, 3, 4, 15);
    for (int y = 4; y < TILE_SIZE; ++y)
        span(frame, y, 3, 16);
    span(door, 3, 8, 11);
    span(door, 4, 7, 12);
    for (int y = 5; y < TILE_SIZE; ++y)
        span(door, y, 6, 13);

    outline(img, frame, pal::INK);
    shade(img, frame, pal::STEEL_LIGHT, pal::STEEL, pal::STEEL_DARK);
    // Stone joints on the arch.
    put(img, 6, 3, pal::STEEL_DARK);
    put(img, 13, 3, pal::STEEL_DARK);
    for (int y : {8, 14}) {
        hline(img, 3, 5, y, pal::STEEL_DARK);
        hline(img, 14, 16, y, pal::STEEL_DARK);
    }
    outline(img, door, pal::INK);
    for (int y = 0; y < TILE_SIZE; ++y) {
        for (int x = 0; x < TILE_SIZE; ++x) {
            if (!door.at(x, y))
                continue;
            // Three vertical planks, each lit on its left.
            const int in_plank = (x - 6) % 3;
            put(img, x, y, in_plank == 0 ? pal::DOOR_LIGHT : (in_plank == 2 ? pal::DOOR_DARK : pal::DOOR));
        }
    }
    // Iron bands.
    for (int y : {7, 15}) {
        hline(img, 6, 13, y, pal::STEEL_DARK);
        put(img, 7, y, pal::STEEL_LIGHT);
        put(img, 12, y, pal::STEEL_LIGHT);
    }
    // Brass knob.
    put(img, 11, 11, pal::YELLOW_LIGHT);
    put(img, 12, 11, pal::YELLOW);
    put(img, 11, 12, pal::YELLOW);
    put(img, 12, 12, pal::YELLOW_DARK);
    return img;
}

QImage _draw_gold()
{
    // A round sweet in a twisted wrapper: the wrapper's bow-tie outline makes
    // it obvious this is something to pick up.
    QImage img = blank_image();
    Mask ball;
    Mask wrap;
    for (int y = 0; y < TILE_SIZE; ++y)
        for (int x = 0; x < TILE_SIZE; ++x)
            if ((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) <= 4.6 * 4.6)
                ball.set(x, y);
    const int spans[][2] = {{6, 13}, {6, 13}, {7, 12}, {8, 11}, {9, 10}};
    for (int i = 0; i < 5; ++i) {
        for (int y = spans[i][0]; y <= spans[i][1]; ++y) {
            wrap.set(1 + i, y);
            wrap.set(TILE_SIZE - 2 - i, y);
        }
    }
    Mask all = wrap;
    for (int y = 0; y < TILE_SIZE; ++y)
        for (int x = 0; x < TILE_SIZE; ++x)
            if (ball.at(x, y))
                all.set(x, y);

    outline(img, all, pal::INK);
    shade(img, wrap, pal::YELLOW_LIGHT, pal::YELLOW, pal::YELLOW_DARK);
    // Crinkles in the wrapper.
    put(img, 2, 9, pal::YELLOW_DARK);
    put(img, 3, 10, pal::YELLOW_DARK);
    put(img, 16, 9, pal::YELLOW_DARK);
    put(img, 17, 10, pal::YELLOW_DARK);
    // Twist where the wrapper meets the sweet.
    vline(img, 5, 9, 10, pal::YELLOW_DARK);
    vline(img, 14, 9, 10, pal::YELLOW_DARK);

    for (int y = 0; y < TILE_SIZE; ++y) {
        for (int x = 0; x < TILE_SIZE; ++x) {
            if (!ball.at(x, y))
                continue;
            const bool stripe = ((x + y) / 2) % 2 == 0;
            const bool shadow = !ball.at(x + 1, y) || !ball.at(x, y + 1);
            QRgb c = stripe ? pal::WHITE : pal::CANDY;
            if (shadow)
                c = stripe ? pal::WHITE_SHADE : pal::CANDY_DARK;
            put(img, x, y, c);
        }
    }
    // Shine on the lit side.
    put(img, 7, 7, pal::WHITE);
    put(img, 8, 7, pal::WHITE);
    put(img, 7, 8, pal::WHITE);
    return img;
}

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

// Bunnies share a body; only the face and the feet differ, so the three kinds
// are told apart at a glance by foot colour, with the face as a second hint.
QImage _draw_bunny(const Sprite &face, QRgb foot, QRgb foot_shade)
{
    const Sprite top = {
        ".....KKK....KKK.....", "....KWWWK..KWWWK....", "....KWPGK..KWPGK....", "....KWPGK..KWPGK....",
        "....KWPGK..KWPGK....", "....KWPGK..KWPGK....", "...KKWPGKKKKWPGKK...", "..KWWWWWWWWWWWWWGK..",
    };
    const Sprite bottom = {
        "...KKGGWWWWWWGGKK...", "...KWWKWWWWWWKWGK...", "...KWWKWWWWWWKWGK...", "...KGWWKWWWWKWGGK...",
        "..KFFFFKKKKKKFFFfK..", "..KFFFfK....KFFFfK..", "...KKKK......KKKK...",
    };
    const Legend legend = {
        {'K', pal::INK},       {'W', pal::FUR},  {'G', pal::FUR_SHADE}, {'P', pal::PINK},
        {'N', pal::PINK_DARK}, {'E', pal::EYE},  {'H', pal::GLINT},     {'F', foot},
        {'f', foot_shade},     {'L', pal::LENS}, {'S', pal::SWEAT},     {'R', pal::MOUTH},
    };
    QImage img = blank_image();
    stamp(img, top, legend, 0, 0);
    stamp(img, face, legend, 0, 8);
    stamp(img, bottom, legend, 0, 13);
    return img;
}

QImage _draw_enemy()
{
    // Plain beady eyes: the ordinary bunny, no extra trait.
    return _draw_bunny(
        {
            ".KWWWWWWWWWWWWWWWGK.",
            ".KWWWEEWWWWWWEEWWGK.",
            ".KWWWEEWWWWWWEEWWGK.",
            ".KWPPEEWWNNWWEEPPGK.",
            "..KWWWWWWKKWWWWWGK..",
        },
        pal::FUR, pal::FUR_SHADE);
}

QImage _draw_scared_bunny()
{
    // Wide ring eyes, an open mouth and a drop of sweat: it is running away.
    QImage img = _draw_bunny(
        {
            ".KWWWWWWWWWWWWWWWGK.",
            ".KWWKKKWWWWWWKKKWGK.",
            ".KWWKHKWWWWWWKHKWGK.",
            ".KWWKKKWWNNWWKKKWGK.",
            "..KWWWWWKRRKWWWWGK..",
        },
        pal::FOOT_RED, pal::FOOT_RED_DARK);
    const Sprite drop = {
        ".K.",
        "KSK",
        "KSK",
        ".K.",
    };
    stamp(img, drop, {{'K', pal::INK}, {'S', pal::SWEAT}}, 17, 3);
    return img;
}

QImage _draw_smart_bunny()
{
    // Glasses, eyes glancing sideways: it is thinking ahead.
    return _draw_bunny(
        {
            ".KWWKKKKWWWWKKKKWGK.",
            ".KWWKLEKKKKKKLEKWGK.",
            ".KWWKLEKWWWWKLEKWGK.",
            ".KWPKKKKWNNWKKKKPGK.",
            "..KWWWWWWKKWWWWWGK..",
        },
        pal::FOOT_BLUE, pal::FOOT_BLUE_DARK);
}

const Legend &_bear_legend()
{
    static const Legend legend = {
        {'K', pal::INK},    {'B', pal::BEAR},        {'L', pal::BEAR_LIGHT}, {'D', pal::BEAR_DARK},
        {'T', pal::MUZZLE}, {'t', pal::MUZZLE_DARK}, {'E', pal::EYE},        {'H', pal::GLINT},
        {'R', pal::SCARF},  {'Q', pal::SCARF_LIGHT}, {'r', pal::SCARF_DARK},
    };
    return legend;
}

// The head on its own, shared by the hero tile and the application icon.
const Sprite &_bear_head()
{
    static const Sprite head = {
        "..KKK..........KKK..", ".KLBBK.KKKKKK.KLBBK.", ".KBTTKKLLBBBBKKTTDK.", ".KBTKLBBBBBBBBBKTDK.",
        "..KKLBBBBBBBBBBBKK..", "..KLBBBBBBBBBBBBDK..", ".KLBBHEBBBBBBHEBBDK.", ".KLBBEEBBBBBBEEBBDK.",
        ".KLBBBTTKKKKTTBBBDK.", ".KLBBTTTTKKTTTTBBDK.", ".KBBBTTTKTTKTTTBDDK.", "..KDBBtTTTTTTtBBDK..",
        "...KDDBBBBBBBBDDK...",
    };
    return head;
}

QImage _draw_hero()
{
    // A brown bear with round ears and a red scarf: warm colours and a round
    // head, where the bunnies are white with long ears.
    const Sprite body = {
        "..KQRRRRRRRRRRRRRK..", "..KrrrrrrrrrrrrrrK..", "..KLBKTTTTTTTTKBDK..", "..KBBBKTTTTTTKBDDK..",
        "...KKBBBBBBBBBBKK...", "...KLBBDKKKKLBBDK...", "...KKKKKK..KKKKKK...",
    };
    QImage img = blank_image();
    stamp(img, _bear_head(), _bear_legend(), 0, 0);
    stamp(img, body, _bear_legend(), 0, 13);
    return img;
}

// ---------------------------------------------------------------------------
// Editor-only pictures
// ---------------------------------------------------------------------------

QImage _draw_empty()
{
    // Never shown on the board; an empty cell is simply not drawn.
    return blank_image();
}

QImage _draw_eraser()
{
    // An eraser lying at 45 degrees. Working in diagonal coordinates keeps
    // every edge a clean one-pixel staircase.
    Mask top;
    Mask side;
    for (int y = 0; y < TILE_SIZE; ++y) {
        for (int x = 0; x < TILE_SIZE; ++x) {
            const int along = x - y;
            const int across = x + y;
            if (along >= -11 && along <= 11 && across >= 14 && across <= 22)
                top.set(x, y);
        }
    }
    // The lower side shows because we look down on it from the top-left.
    for (int y = 0; y < TILE_SIZE; ++y)
        for (int x = 0; x < TILE_SIZE; ++x)
            if (!top.at(x, y) && (top.at(x, y - 1) || top.at(x, y - 2)))
                side.set(x, y);
    Mask all = top;
    for (int y = 0; y < TILE_SIZE; ++y)
        for (int x = 0; x < TILE_SIZE; ++x)
            if (side.at(x, y))
                all.set(x, y);

    QImage img = blank_image();
    outline(img, all, pal::INK);
    auto is_sleeve = [](int x, int y) { return x - y >= 1; };
    for (int y = 0; y < TILE_SIZE; ++y) {
        for (int x = 0; x < TILE_SIZE; ++x) {
            const bool sleeve = is_sleeve(x, y);
            if (side.at(x, y)) {
                put(img, x, y, sleeve ? pal::SLEEVE_DARK : pal::RUBBER_DARK);
            } else if (top.at(x, y)) {
                const bool lit = !top.at(x - 1, y) || !top.at(x, y - 1);
                const int along = x - y;
                QRgb c;
                if (sleeve && (along == 5 || along == 6))
                    c = pal::WHITE;
                else if (sleeve)
                    c = lit ? pal::SLEEVE_LIGHT : pal::SLEEVE;
                else
                    c = lit ? pal::RUBBER_LIGHT : pal::RUBBER;
                put(img, x, y, c);
            }
        }
    }
    return img;
}

} // namespace

const std::vector<TileArt> &all_tiles()
{
    static const std::vector<TileArt> tiles = {
        {"Bar.png", _draw_bar},
        {"Brick.png", _draw_brick},
        {"SolidBrick.png", _draw_solid_brick},
        {"Crate.png", _draw_crate},
        {"Door.png", _draw_door},
        {"Enemy.png", _draw_enemy},
        {"ScaredBunny.png", _draw_scared_bunny},
        {"SmartBunny.png", _draw_smart_bunny},
        {"Gold.png", _draw_gold},
        {"Hero.png", _draw_hero},
        {"Ladder.png", _draw_ladder},
        {"MovingBrickUp.png", _draw_moving_brick_up},
        {"MovingBrickDown.png", _draw_moving_brick_down},
        {"MovingBrickLeft.png", _draw_moving_brick_left},
        {"MovingBrickRight.png", _draw_moving_brick_right},
        {"Empty.png", _draw_empty},
        {"Eraser.png", _draw_eraser},
    };
    return tiles;
}

QImage draw_app_icon(int size)
{
    // The hero peeking over a brick wall. It is drawn on the same 20 px grid
    // as the tiles, with the very same head, and enlarged as a whole so the
    // icon is unmistakably the game's bear.
    QImage img = blank_image();

    Mask wall;
    for (int y = 14; y < TILE_SIZE - 2; ++y)
        for (int x = 1; x < TILE_SIZE - 1; ++x)
            wall.set(x, y);
    outline(img, wall, pal::INK);
    _brick_wall(img, 1, 14, TILE_SIZE - 2, 4);

    stamp(img, _bear_head(), _bear_legend(), 0, 1);
    // Paws resting on the top of the wall.
    const Sprite paw = {
        ".KKKK.",
        "KLBBDK",
        "KBBBDK",
        ".KKKK.",
    };
    stamp(img, paw, _bear_legend(), 1, 12);
    stamp(img, paw, _bear_legend(), TILE_SIZE - 7, 12);

    const int factor = size / TILE_SIZE;
    QImage icon = blank_image(size, size);
    const int offset = (size - TILE_SIZE * factor) / 2;
    const QImage big = enlarge(img, factor);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            icon.setPixel(offset + x, offset + y, big.pixel(x, y));
    return icon;
}
