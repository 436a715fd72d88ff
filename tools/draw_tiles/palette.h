#pragma once

#include <QtGui/qrgb.h>

// One shared palette keeps the whole tile set looking like a single family.
// Every material has a highlight, a base and a shadow tone; the light always
// comes from the top-left, so highlights go on top/left edges and shadows on
// bottom/right edges.
namespace pal {

// A near-black with a hint of purple reads as an outline on both the blue
// board and the tan palette without looking harsh like pure black.
constexpr QRgb INK = qRgb(30, 22, 36);

// Breakable brick.
constexpr QRgb BRICK_LIGHT = qRgb(232, 118, 74);
constexpr QRgb BRICK = qRgb(196, 72, 44);
constexpr QRgb BRICK_DARK = qRgb(128, 38, 30);
constexpr QRgb MORTAR = qRgb(214, 200, 178);

// Unbreakable steel.
constexpr QRgb STEEL_LIGHT = qRgb(214, 222, 230);
constexpr QRgb STEEL = qRgb(146, 158, 172);
constexpr QRgb STEEL_DARK = qRgb(88, 98, 114);
constexpr QRgb STEEL_DEEP = qRgb(50, 56, 70);

// Wood for crates, ladders and the door.
constexpr QRgb WOOD_LIGHT = qRgb(226, 172, 98);
constexpr QRgb WOOD = qRgb(186, 128, 62);
constexpr QRgb WOOD_DARK = qRgb(128, 80, 38);
constexpr QRgb WOOD_DEEP = qRgb(78, 46, 24);

// Darker, redder wood so the door does not look like a crate.
constexpr QRgb DOOR_LIGHT = qRgb(176, 96, 62);
constexpr QRgb DOOR = qRgb(138, 66, 42);
constexpr QRgb DOOR_DARK = qRgb(94, 42, 30);

// Moving platforms are teal so they never get mistaken for brick or steel.
constexpr QRgb TEAL_LIGHT = qRgb(120, 224, 204);
constexpr QRgb TEAL = qRgb(38, 166, 150);
constexpr QRgb TEAL_DARK = qRgb(22, 104, 98);
constexpr QRgb TEAL_DEEP = qRgb(14, 62, 64);

// Yellow for arrows, knobs and candy wrappers.
constexpr QRgb YELLOW_LIGHT = qRgb(255, 244, 160);
constexpr QRgb YELLOW = qRgb(255, 206, 52);
constexpr QRgb YELLOW_DARK = qRgb(206, 140, 24);

// Bunny fur.
constexpr QRgb FUR = qRgb(250, 250, 252);
constexpr QRgb FUR_SHADE = qRgb(196, 198, 214);
constexpr QRgb PINK = qRgb(246, 150, 178);
constexpr QRgb PINK_DARK = qRgb(212, 96, 132);

// Feet colours that tell the three kinds of bunny apart.
constexpr QRgb FOOT_RED = qRgb(232, 40, 40);
constexpr QRgb FOOT_RED_DARK = qRgb(150, 18, 28);
constexpr QRgb FOOT_BLUE = qRgb(52, 96, 240);
constexpr QRgb FOOT_BLUE_DARK = qRgb(24, 44, 150);

// Bear fur.
constexpr QRgb BEAR_LIGHT = qRgb(184, 118, 62);
constexpr QRgb BEAR = qRgb(146, 86, 42);
constexpr QRgb BEAR_DARK = qRgb(98, 56, 28);
constexpr QRgb MUZZLE = qRgb(236, 196, 146);
constexpr QRgb MUZZLE_DARK = qRgb(200, 152, 104);

// The hero's scarf.
constexpr QRgb SCARF_LIGHT = qRgb(255, 96, 84);
constexpr QRgb SCARF = qRgb(214, 34, 46);
constexpr QRgb SCARF_DARK = qRgb(140, 16, 36);

// Candy.
constexpr QRgb CANDY = qRgb(232, 30, 104);
constexpr QRgb CANDY_DARK = qRgb(150, 14, 70);
constexpr QRgb WHITE = qRgb(255, 255, 255);
constexpr QRgb WHITE_SHADE = qRgb(250, 200, 220);

// Eyes and glasses.
constexpr QRgb EYE = qRgb(24, 18, 30);
constexpr QRgb GLINT = qRgb(255, 255, 255);
constexpr QRgb LENS = qRgb(190, 236, 255);
constexpr QRgb SWEAT = qRgb(130, 220, 255);
constexpr QRgb MOUTH = qRgb(150, 18, 28);

// Eraser.
constexpr QRgb RUBBER_LIGHT = qRgb(255, 186, 204);
constexpr QRgb RUBBER = qRgb(240, 120, 156);
constexpr QRgb RUBBER_DARK = qRgb(186, 70, 110);
constexpr QRgb SLEEVE_LIGHT = qRgb(120, 170, 255);
constexpr QRgb SLEEVE = qRgb(56, 110, 220);
constexpr QRgb SLEEVE_DARK = qRgb(30, 62, 150);

// Backgrounds the tiles are shown on in the editor; only used for previews.
constexpr QRgb BOARD = qRgb(83, 157, 208);
constexpr QRgb PALETTE_TAN = qRgb(230, 204, 179);
constexpr QRgb GRID_LINE = qRgb(0, 0, 0);

} // namespace pal
