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
void brickWall(QImage &img, int left, int top, int width, int height)
{
    // Drawn on its own canvas first so bricks that run past the rectangle's
    // edges are clipped to it rather than spilling onto the neighbours.
    QImage wall = blankImage(width, height);
    wall.fill(pal::mortar);
    for (int course = 0; course * 5 < height; ++course) {
        const int y = course * 5;
        const int shift = (course % 2) ? 5 : 0;
        for (int x = shift - 10; x < width; x += 10) {
            fill(wall, x, y, 9, 4, pal::brick);
            hline(wall, x, x + 8, y, pal::brickLight);
            vline(wall, x, y, y + 3, pal::brickLight);
            hline(wall, x + 1, x + 8, y + 3, pal::brickDark);
            vline(wall, x + 8, y + 1, y + 3, pal::brickDark);
            // A couple of pits per brick so the wall looks like fired clay
            // rather than flat plastic; placed by position so it tiles.
            put(wall, x + 3 + course % 3, y + 1, pal::brickDark);
            put(wall, x + 6 - course % 2, y + 2, pal::brickLight);
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(img, left + x, top + y, wall.pixel(x, y));
}

// Raised square plate used by steel and moving blocks: two-pixel bevel lit from
// the top-left.
void plate(QImage &img, QRgb light, QRgb base, QRgb dark, QRgb deep)
{
    fill(img, 0, 0, kTile, kTile, base);
    bevel(img, 0, 0, kTile, kTile, light, deep);
    bevel(img, 1, 1, kTile - 2, kTile - 2, light, dark);
}

// A round-headed rivet; 2x2 is the smallest that still shows which way the
// light falls.
void rivet(QImage &img, int x, int y)
{
    put(img, x, y, pal::steelLight);
    put(img, x + 1, y, pal::steel);
    put(img, x, y + 1, pal::steel);
    put(img, x + 1, y + 1, pal::steelDeep);
}

// ---------------------------------------------------------------------------
// Blocks that fill the whole cell
// ---------------------------------------------------------------------------

QImage drawBrick()
{
    QImage img = blankImage();
    brickWall(img, 0, 0, kTile, kTile);
    return img;
}

QImage drawSolidBrick()
{
    // Steel plate with rivets and a sunken centre panel: grey, square and
    // bolted, so it never reads as the breakable red brickwork.
    QImage img = blankImage();
    plate(img, pal::steelLight, pal::steel, pal::steelDark, pal::steelDeep);
    // Sunken panel: lit from the top-left, so its own top/left edges are in
    // shadow and its bottom/right edges catch the light.
    fill(img, 6, 6, 8, 8, pal::steelDark);
    bevel(img, 5, 5, 10, 10, pal::steelDeep, pal::steelLight);
    hline(img, 6, 13, 6, pal::steelDeep);
    vline(img, 6, 6, 13, pal::steelDeep);
    fill(img, 7, 7, 7, 7, pal::steel);
    rivet(img, 3, 3);
    rivet(img, 15, 3);
    rivet(img, 3, 15);
    rivet(img, 15, 15);
    return img;
}

QImage drawCrate()
{
    QImage img = blankImage();
    // Recessed planks behind the frame, with a dark seam every four rows.
    fill(img, 0, 0, kTile, kTile, pal::wood);
    for (int y = 8; y <= 15; y += 4)
        hline(img, 4, 15, y, pal::woodDark);
    // Grain flecks, fixed so every crate is identical.
    put(img, 6, 6, pal::woodDark);
    put(img, 12, 10, pal::woodDark);
    put(img, 9, 14, pal::woodDark);

    // Diagonal brace from bottom-left to top-right, three pixels thick.
    for (int y = 4; y <= 15; ++y) {
        for (int x = 4; x <= 15; ++x) {
            const int d = x + y - 19;
            if (d == -1)
                put(img, x, y, pal::woodLight);
            else if (d == 0)
                put(img, x, y, pal::wood);
            else if (d == 1)
                put(img, x, y, pal::woodDark);
            else if (d == 2)
                put(img, x, y, pal::woodDeep);
        }
    }
    // The frame throws a shadow onto the recessed planks below and right of it.
    hline(img, 4, 15, 4, pal::woodDeep);
    vline(img, 4, 4, 15, pal::woodDeep);

    // Frame boards: outer dark edge so stacked crates stay separate.
    fill(img, 0, 0, kTile, 4, pal::wood);
    fill(img, 0, 16, kTile, 4, pal::wood);
    fill(img, 0, 0, 4, kTile, pal::wood);
    fill(img, 16, 0, 4, kTile, pal::wood);
    bevel(img, 0, 0, kTile, kTile, pal::woodDeep, pal::woodDeep);
    bevel(img, 1, 1, kTile - 2, kTile - 2, pal::woodLight, pal::woodDark);
    // Inner edge of the frame: the lit side faces down-right here.
    hline(img, 3, 16, 3, pal::woodDark);
    vline(img, 3, 3, 16, pal::woodDark);
    hline(img, 3, 16, 16, pal::woodLight);
    vline(img, 16, 3, 16, pal::woodLight);
    // Nails at the frame corners.
    put(img, 2, 2, pal::ink);
    put(img, 17, 2, pal::ink);
    put(img, 2, 17, pal::ink);
    put(img, 17, 17, pal::ink);
    return img;
}

enum class Direction { Up, Down, Left, Right };

QImage drawMovingBrick(Direction dir)
{
    QImage img = blankImage();
    plate(img, pal::tealLight, pal::teal, pal::tealDark, pal::tealDeep);
    // Corner notches hint at a machine part rather than a building block.
    for (const auto &c : {std::pair{3, 3}, std::pair{15, 3}, std::pair{3, 15}, std::pair{15, 15}}) {
        put(img, c.first, c.second, pal::tealDeep);
        put(img, c.first + 1, c.second, pal::tealDark);
        put(img, c.first, c.second + 1, pal::tealDark);
        put(img, c.first + 1, c.second + 1, pal::tealLight);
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
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            if (!up.at(x, y))
                continue;
            switch (dir) {
            case Direction::Up: arrow.set(x, y); break;
            case Direction::Down: arrow.set(x, kTile - 1 - y); break;
            case Direction::Left: arrow.set(y, x); break;
            case Direction::Right: arrow.set(kTile - 1 - y, x); break;
            }
        }
    }
    outline(img, arrow, pal::ink);
    shade(img, arrow, pal::yellowLight, pal::yellow, pal::yellowDark);
    return img;
}

QImage drawMovingBrickUp() { return drawMovingBrick(Direction::Up); }
QImage drawMovingBrickDown() { return drawMovingBrick(Direction::Down); }
QImage drawMovingBrickLeft() { return drawMovingBrick(Direction::Left); }
QImage drawMovingBrickRight() { return drawMovingBrick(Direction::Right); }

// ---------------------------------------------------------------------------
// Climbing
// ---------------------------------------------------------------------------

QImage drawLadder()
{
    // Rails run the full height and rungs repeat every 10 px, so stacked
    // ladders join without a visible seam.
    QImage img = blankImage();
    for (int y : {3, 13}) {
        hline(img, 4, 15, y, pal::ink);
        hline(img, 4, 15, y + 1, pal::woodLight);
        hline(img, 4, 15, y + 2, pal::woodDark);
        hline(img, 4, 15, y + 3, pal::ink);
    }
    for (int x : {1, 15}) {
        vline(img, x, 0, kTile - 1, pal::ink);
        vline(img, x + 1, 0, kTile - 1, pal::woodLight);
        vline(img, x + 2, 0, kTile - 1, pal::woodDark);
        vline(img, x + 3, 0, kTile - 1, pal::ink);
    }
    return img;
}

QImage drawBar()
{
    // A steel rod high in the cell so a hanging character's paws reach it.
    // It spans the full width so a row of bars reads as one long rod; the
    // collars at the cell edges mark where one bar joins the next.
    QImage img = blankImage();
    hline(img, 0, kTile - 1, 3, pal::ink);
    hline(img, 0, kTile - 1, 4, pal::steelLight);
    hline(img, 0, kTile - 1, 5, pal::steel);
    hline(img, 0, kTile - 1, 6, pal::steelDark);
    hline(img, 0, kTile - 1, 7, pal::ink);
    for (int x : {0, kTile - 2}) {
        fill(img, x, 2, 2, 7, pal::ink);
        vline(img, x + (x == 0 ? 0 : 1), 3, 7, pal::steelDark);
        put(img, x + (x == 0 ? 0 : 1), 3, pal::steelLight);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Door and pick-ups
// ---------------------------------------------------------------------------

QImage drawDoor()
{
    // Stone arch around a plank door; the stone keeps it apart from crates.
    QImage img = blankImage();
    Mask frame;
    Mask door;
    auto span = [](Mask &m, int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x)
            m.set(x, y);
    };
    span(frame, 1, 7, 12);
    span(frame, 2, 5, 14);
    span(frame, 3, 4, 15);
    for (int y = 4; y < kTile; ++y)
        span(frame, y, 3, 16);
    span(door, 3, 8, 11);
    span(door, 4, 7, 12);
    for (int y = 5; y < kTile; ++y)
        span(door, y, 6, 13);

    outline(img, frame, pal::ink);
    shade(img, frame, pal::steelLight, pal::steel, pal::steelDark);
    // Stone joints on the arch.
    put(img, 6, 3, pal::steelDark);
    put(img, 13, 3, pal::steelDark);
    for (int y : {8, 14}) {
        hline(img, 3, 5, y, pal::steelDark);
        hline(img, 14, 16, y, pal::steelDark);
    }
    outline(img, door, pal::ink);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            if (!door.at(x, y))
                continue;
            // Three vertical planks, each lit on its left.
            const int inPlank = (x - 6) % 3;
            put(img, x, y, inPlank == 0 ? pal::doorLight : (inPlank == 2 ? pal::doorDark : pal::door));
        }
    }
    // Iron bands.
    for (int y : {7, 15}) {
        hline(img, 6, 13, y, pal::steelDark);
        put(img, 7, y, pal::steelLight);
        put(img, 12, y, pal::steelLight);
    }
    // Brass knob.
    put(img, 11, 11, pal::yellowLight);
    put(img, 12, 11, pal::yellow);
    put(img, 11, 12, pal::yellow);
    put(img, 12, 12, pal::yellowDark);
    return img;
}

QImage drawGold()
{
    // A round sweet in a twisted wrapper: the wrapper's bow-tie outline makes
    // it obvious this is something to pick up.
    QImage img = blankImage();
    Mask ball;
    Mask wrap;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            if ((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) <= 4.6 * 4.6)
                ball.set(x, y);
    const int spans[][2] = {{6, 13}, {6, 13}, {7, 12}, {8, 11}, {9, 10}};
    for (int i = 0; i < 5; ++i) {
        for (int y = spans[i][0]; y <= spans[i][1]; ++y) {
            wrap.set(1 + i, y);
            wrap.set(kTile - 2 - i, y);
        }
    }
    Mask all = wrap;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            if (ball.at(x, y))
                all.set(x, y);

    outline(img, all, pal::ink);
    shade(img, wrap, pal::yellowLight, pal::yellow, pal::yellowDark);
    // Crinkles in the wrapper.
    put(img, 2, 9, pal::yellowDark);
    put(img, 3, 10, pal::yellowDark);
    put(img, 16, 9, pal::yellowDark);
    put(img, 17, 10, pal::yellowDark);
    // Twist where the wrapper meets the sweet.
    vline(img, 5, 9, 10, pal::yellowDark);
    vline(img, 14, 9, 10, pal::yellowDark);

    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            if (!ball.at(x, y))
                continue;
            const bool stripe = ((x + y) / 2) % 2 == 0;
            const bool shadow = !ball.at(x + 1, y) || !ball.at(x, y + 1);
            QRgb c = stripe ? pal::white : pal::candy;
            if (shadow)
                c = stripe ? pal::whiteShade : pal::candyDark;
            put(img, x, y, c);
        }
    }
    // Shine on the lit side.
    put(img, 7, 7, pal::white);
    put(img, 8, 7, pal::white);
    put(img, 7, 8, pal::white);
    return img;
}

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

// Bunnies share a body; only the face and the feet differ, so the three kinds
// are told apart at a glance by foot colour, with the face as a second hint.
QImage drawBunny(const Sprite &face, QRgb foot, QRgb footShade)
{
    const Sprite top = {
        ".....KKK....KKK.....",
        "....KWWWK..KWWWK....",
        "....KWPGK..KWPGK....",
        "....KWPGK..KWPGK....",
        "....KWPGK..KWPGK....",
        "....KWPGK..KWPGK....",
        "...KKWPGKKKKWPGKK...",
        "..KWWWWWWWWWWWWWGK..",
    };
    const Sprite bottom = {
        "...KKGGWWWWWWGGKK...",
        "...KWWKWWWWWWKWGK...",
        "...KWWKWWWWWWKWGK...",
        "...KGWWKWWWWKWGGK...",
        "..KFFFFKKKKKKFFFfK..",
        "..KFFFfK....KFFFfK..",
        "...KKKK......KKKK...",
    };
    const Legend legend = {
        {'K', pal::ink},       {'W', pal::fur},    {'G', pal::furShade}, {'P', pal::pink},
        {'N', pal::pinkDark},  {'E', pal::eye},    {'H', pal::glint},    {'F', foot},
        {'f', footShade},      {'L', pal::lens},   {'S', pal::sweat},    {'R', pal::mouth},
    };
    QImage img = blankImage();
    stamp(img, top, legend, 0, 0);
    stamp(img, face, legend, 0, 8);
    stamp(img, bottom, legend, 0, 13);
    return img;
}

QImage drawEnemy()
{
    // Plain beady eyes: the ordinary bunny, no extra trait.
    return drawBunny({
                         ".KWWWWWWWWWWWWWWWGK.",
                         ".KWWWEEWWWWWWEEWWGK.",
                         ".KWWWEEWWWWWWEEWWGK.",
                         ".KWPPEEWWNNWWEEPPGK.",
                         "..KWWWWWWKKWWWWWGK..",
                     },
                     pal::fur, pal::furShade);
}

QImage drawScaredBunny()
{
    // Wide ring eyes, an open mouth and a drop of sweat: it is running away.
    QImage img = drawBunny({
                               ".KWWWWWWWWWWWWWWWGK.",
                               ".KWWKKKWWWWWWKKKWGK.",
                               ".KWWKHKWWWWWWKHKWGK.",
                               ".KWWKKKWWNNWWKKKWGK.",
                               "..KWWWWWKRRKWWWWGK..",
                           },
                           pal::footRed, pal::footRedDark);
    const Sprite drop = {
        ".K.",
        "KSK",
        "KSK",
        ".K.",
    };
    stamp(img, drop, {{'K', pal::ink}, {'S', pal::sweat}}, 17, 3);
    return img;
}

QImage drawSmartBunny()
{
    // Glasses, eyes glancing sideways: it is thinking ahead.
    return drawBunny({
                         ".KWWKKKKWWWWKKKKWGK.",
                         ".KWWKLEKKKKKKLEKWGK.",
                         ".KWWKLEKWWWWKLEKWGK.",
                         ".KWPKKKKWNNWKKKKPGK.",
                         "..KWWWWWWKKWWWWWGK..",
                     },
                     pal::footBlue, pal::footBlueDark);
}

const Legend &bearLegend()
{
    static const Legend legend = {
        {'K', pal::ink},        {'B', pal::bear},      {'L', pal::bearLight}, {'D', pal::bearDark},
        {'T', pal::muzzle},     {'t', pal::muzzleDark}, {'E', pal::eye},       {'H', pal::glint},
        {'R', pal::scarf},      {'Q', pal::scarfLight}, {'r', pal::scarfDark},
    };
    return legend;
}

// The head on its own, shared by the hero tile and the application icon.
const Sprite &bearHead()
{
    static const Sprite head = {
        "..KKK..........KKK..",
        ".KLBBK.KKKKKK.KLBBK.",
        ".KBTTKKLLBBBBKKTTDK.",
        ".KBTKLBBBBBBBBBKTDK.",
        "..KKLBBBBBBBBBBBKK..",
        "..KLBBBBBBBBBBBBDK..",
        ".KLBBHEBBBBBBHEBBDK.",
        ".KLBBEEBBBBBBEEBBDK.",
        ".KLBBBTTKKKKTTBBBDK.",
        ".KLBBTTTTKKTTTTBBDK.",
        ".KBBBTTTKTTKTTTBDDK.",
        "..KDBBtTTTTTTtBBDK..",
        "...KDDBBBBBBBBDDK...",
    };
    return head;
}

QImage drawHero()
{
    // A brown bear with round ears and a red scarf: warm colours and a round
    // head, where the bunnies are white with long ears.
    const Sprite body = {
        "..KQRRRRRRRRRRRRRK..",
        "..KrrrrrrrrrrrrrrK..",
        "..KLBKTTTTTTTTKBDK..",
        "..KBBBKTTTTTTKBDDK..",
        "...KKBBBBBBBBBBKK...",
        "...KLBBDKKKKLBBDK...",
        "...KKKKKK..KKKKKK...",
    };
    QImage img = blankImage();
    stamp(img, bearHead(), bearLegend(), 0, 0);
    stamp(img, body, bearLegend(), 0, 13);
    return img;
}

// ---------------------------------------------------------------------------
// Editor-only pictures
// ---------------------------------------------------------------------------

QImage drawEmpty()
{
    // Never shown on the board; an empty cell is simply not drawn.
    return blankImage();
}

QImage drawEraser()
{
    // An eraser lying at 45 degrees. Working in diagonal coordinates keeps
    // every edge a clean one-pixel staircase.
    Mask top;
    Mask side;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const int along = x - y;
            const int across = x + y;
            if (along >= -11 && along <= 11 && across >= 14 && across <= 22)
                top.set(x, y);
        }
    }
    // The lower side shows because we look down on it from the top-left.
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            if (!top.at(x, y) && (top.at(x, y - 1) || top.at(x, y - 2)))
                side.set(x, y);
    Mask all = top;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            if (side.at(x, y))
                all.set(x, y);

    QImage img = blankImage();
    outline(img, all, pal::ink);
    auto isSleeve = [](int x, int y) { return x - y >= 1; };
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const bool sleeve = isSleeve(x, y);
            if (side.at(x, y)) {
                put(img, x, y, sleeve ? pal::sleeveDark : pal::rubberDark);
            } else if (top.at(x, y)) {
                const bool lit = !top.at(x - 1, y) || !top.at(x, y - 1);
                const int along = x - y;
                QRgb c;
                if (sleeve && (along == 5 || along == 6))
                    c = pal::white;
                else if (sleeve)
                    c = lit ? pal::sleeveLight : pal::sleeve;
                else
                    c = lit ? pal::rubberLight : pal::rubber;
                put(img, x, y, c);
            }
        }
    }
    return img;
}

} // namespace

const std::vector<TileArt> &allTiles()
{
    static const std::vector<TileArt> tiles = {
        {"Bar.png", drawBar},
        {"Brick.png", drawBrick},
        {"SolidBrick.png", drawSolidBrick},
        {"Crate.png", drawCrate},
        {"Door.png", drawDoor},
        {"Enemy.png", drawEnemy},
        {"ScaredBunny.png", drawScaredBunny},
        {"SmartBunny.png", drawSmartBunny},
        {"Gold.png", drawGold},
        {"Hero.png", drawHero},
        {"Ladder.png", drawLadder},
        {"MovingBrickUp.png", drawMovingBrickUp},
        {"MovingBrickDown.png", drawMovingBrickDown},
        {"MovingBrickLeft.png", drawMovingBrickLeft},
        {"MovingBrickRight.png", drawMovingBrickRight},
        {"Empty.png", drawEmpty},
        {"Eraser.png", drawEraser},
    };
    return tiles;
}

QImage drawAppIcon(int size)
{
    // The hero peeking over a brick wall. It is drawn on the same 20 px grid
    // as the tiles, with the very same head, and enlarged as a whole so the
    // icon is unmistakably the game's bear.
    QImage img = blankImage();

    Mask wall;
    for (int y = 14; y < kTile - 2; ++y)
        for (int x = 1; x < kTile - 1; ++x)
            wall.set(x, y);
    outline(img, wall, pal::ink);
    brickWall(img, 1, 14, kTile - 2, 4);

    stamp(img, bearHead(), bearLegend(), 0, 1);
    // Paws resting on the top of the wall.
    const Sprite paw = {
        ".KKKK.",
        "KLBBDK",
        "KBBBDK",
        ".KKKK.",
    };
    stamp(img, paw, bearLegend(), 1, 12);
    stamp(img, paw, bearLegend(), kTile - 7, 12);

    const int factor = size / kTile;
    QImage icon = blankImage(size, size);
    const int offset = (size - kTile * factor) / 2;
    const QImage big = enlarge(img, factor);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            icon.setPixel(offset + x, offset + y, big.pixel(x, y));
    return icon;
}
