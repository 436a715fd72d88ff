#pragma once

#include <QtGui/qrgb.h>

// One shared palette keeps the whole tile set looking like a single family.
// Every material has a highlight, a base and a shadow tone; the light always
// comes from the top-left, so highlights go on top/left edges and shadows on
// bottom/right edges.
namespace pal {

// A near-black with a hint of purple reads as an outline on both the blue
// board and the tan palette without looking harsh like pure black.
constexpr QRgb ink = qRgb(30, 22, 36);

// Breakable brick.
constexpr QRgb brickLight = qRgb(232, 118, 74);
constexpr QRgb brick = qRgb(196, 72, 44);
constexpr QRgb brickDark = qRgb(128, 38, 30);
constexpr QRgb mortar = qRgb(214, 200, 178);

// Unbreakable steel.
constexpr QRgb steelLight = qRgb(214, 222, 230);
constexpr QRgb steel = qRgb(146, 158, 172);
constexpr QRgb steelDark = qRgb(88, 98, 114);
constexpr QRgb steelDeep = qRgb(50, 56, 70);

// Wood for crates, ladders and the door.
constexpr QRgb woodLight = qRgb(226, 172, 98);
constexpr QRgb wood = qRgb(186, 128, 62);
constexpr QRgb woodDark = qRgb(128, 80, 38);
constexpr QRgb woodDeep = qRgb(78, 46, 24);

// Darker, redder wood so the door does not look like a crate.
constexpr QRgb doorLight = qRgb(176, 96, 62);
constexpr QRgb door = qRgb(138, 66, 42);
constexpr QRgb doorDark = qRgb(94, 42, 30);

// Moving platforms are teal so they never get mistaken for brick or steel.
constexpr QRgb tealLight = qRgb(120, 224, 204);
constexpr QRgb teal = qRgb(38, 166, 150);
constexpr QRgb tealDark = qRgb(22, 104, 98);
constexpr QRgb tealDeep = qRgb(14, 62, 64);

// Yellow for arrows, knobs and candy wrappers.
constexpr QRgb yellowLight = qRgb(255, 244, 160);
constexpr QRgb yellow = qRgb(255, 206, 52);
constexpr QRgb yellowDark = qRgb(206, 140, 24);

// Bunny fur.
constexpr QRgb fur = qRgb(250, 250, 252);
constexpr QRgb furShade = qRgb(196, 198, 214);
constexpr QRgb pink = qRgb(246, 150, 178);
constexpr QRgb pinkDark = qRgb(212, 96, 132);

// Feet colours that tell the three kinds of bunny apart.
constexpr QRgb footRed = qRgb(232, 40, 40);
constexpr QRgb footRedDark = qRgb(150, 18, 28);
constexpr QRgb footBlue = qRgb(52, 96, 240);
constexpr QRgb footBlueDark = qRgb(24, 44, 150);

// Bear fur.
constexpr QRgb bearLight = qRgb(184, 118, 62);
constexpr QRgb bear = qRgb(146, 86, 42);
constexpr QRgb bearDark = qRgb(98, 56, 28);
constexpr QRgb muzzle = qRgb(236, 196, 146);
constexpr QRgb muzzleDark = qRgb(200, 152, 104);

// The hero's scarf.
constexpr QRgb scarfLight = qRgb(255, 96, 84);
constexpr QRgb scarf = qRgb(214, 34, 46);
constexpr QRgb scarfDark = qRgb(140, 16, 36);

// Candy.
constexpr QRgb candy = qRgb(232, 30, 104);
constexpr QRgb candyDark = qRgb(150, 14, 70);
constexpr QRgb white = qRgb(255, 255, 255);
constexpr QRgb whiteShade = qRgb(250, 200, 220);

// Eyes and glasses.
constexpr QRgb eye = qRgb(24, 18, 30);
constexpr QRgb glint = qRgb(255, 255, 255);
constexpr QRgb lens = qRgb(190, 236, 255);
constexpr QRgb sweat = qRgb(130, 220, 255);
constexpr QRgb mouth = qRgb(150, 18, 28);

// Eraser.
constexpr QRgb rubberLight = qRgb(255, 186, 204);
constexpr QRgb rubber = qRgb(240, 120, 156);
constexpr QRgb rubberDark = qRgb(186, 70, 110);
constexpr QRgb sleeveLight = qRgb(120, 170, 255);
constexpr QRgb sleeve = qRgb(56, 110, 220);
constexpr QRgb sleeveDark = qRgb(30, 62, 150);

// Backgrounds the tiles are shown on in the editor; only used for previews.
constexpr QRgb board = qRgb(83, 157, 208);
constexpr QRgb paletteTan = qRgb(230, 204, 179);
constexpr QRgb gridLine = qRgb(0, 0, 0);

} // namespace pal
