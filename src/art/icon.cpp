#include "art/icon.h"

#include <cmath>

#include "art/painter.h"
#include "art/tank_art.h"

namespace korv::art {

namespace {

constexpr double kDesign = 512;  // the icon is drawn on a 512-unit tile and scaled to its size

// A rolling hill's crest across the tile. The icon is painting only, read by no rule of the
// game: the C library's sine serves.
Path hill(double base, double amp, double phase) {
  Path p;
  p.move_to(-8, kDesign + 8);
  for (int x = -8; x <= kDesign + 8; x += 8)
    p.line_to(x, base - amp * (0.6 * std::sin(x / 70.0 + phase) + 0.4 * std::sin(x / 31.0 + 2 * phase)));
  p.line_to(kDesign + 8, kDesign + 8).close();
  return p;
}

}  // namespace

Image paint_icon(int size) {
  Image img = Image::make(size, size);
  const double s = size / kDesign;  // device pixels per design unit
  Painter p(img);
  p.scale(s, s);

  // The tile: the title's dusk, deep indigo above warming to amber at the horizon.
  p.push_layer();
  p.round_rect(8, 8, 496, 496, 104,
               Fill::linear(0, 8, 0, 420,
                            {{0.0, ink(20, 22, 52)},
                             {0.45, ink(62, 50, 100)},
                             {0.75, ink(170, 96, 104)},
                             {1.0, ink(248, 176, 110)}}));
  p.set_mode(Mode::Atop);  // what follows stays inside the tile
  for (int i = 0; i < 26; ++i) {
    const double sx = 40 + hash01(i, 1, 21) * 430, sy = 36 + hash01(i, 2, 21) * 150;
    p.soft_disc(sx, sy, 3 + 3 * hash01(i, 3, 21), ink(255, 246, 230, 120 + static_cast<int>(110 * hash01(i, 4, 21))),
                0.4);
  }
  p.soft_disc(330, 330, 250, ink(255, 196, 128, 120));
  p.circle(330, 318, 58, Fill::radial(330, 300, 64, ink(255, 244, 210), ink(255, 196, 116)));
  p.fill(hill(352, 18, 0.6), Fill::vertical(320, 512, ink(112, 70, 104), ink(70, 44, 78)));
  p.fill(hill(408, 14, 2.1), Fill::vertical(380, 512, ink(40, 30, 52), ink(18, 14, 26)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 5 * s));

  // A shell's arc from the barrel into the sky, and its burst.
  p.push_layer();
  for (int i = 0; i < 6; ++i) {
    const double t = 0.14 + i * 0.13;  // from the muzzle up over the top to the burst
    const double x = 334 + 106 * t, y = 200 - 150 * t + 100 * t * t;
    p.circle(x, y, 5 + 3 * t, Fill(ink(255, 240, 200, 110 + 25 * i)));
  }
  p.pop_layer(Fx{}.glowing(ink(255, 200, 120, 120), 4 * s));
  p.push_layer();
  p.fill(Path::star(440, 150, 42, 18, 8, 90), Fill::radial(440, 150, 44, ink(255, 252, 220), ink(255, 150, 40)));
  p.pop_layer(Fx{}.outlined(kInkOutline, 3 * s).glowing(ink(255, 170, 60, 140), 10 * s));

  // The player's tank, the battle's own drawing seven times over, in the tank red.
  constexpr double k = 7;
  const Ink red = ink(226, 58, 44);
  p.push_layer();
  p.save();
  p.translate(180 - 18 * k, 418 - 21 * k);
  p.scale(k, k);
  p.save();
  p.translate(18, 7);
  p.rotate(38);
  p.translate(-4, -4);
  paint_tank_barrel(p, 9, red);
  p.restore();
  paint_tank_hull(p, red);
  paint_tank_tracks(p);
  p.restore();
  p.pop_layer(Fx{}.outlined(kInkOutline, 4 * s).shadowed(0, 6 * s, 6 * s));
  p.finish();
  return img;
}

}  // namespace korv::art
