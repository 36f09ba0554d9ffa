// The control bar along the bottom of the battle, the power gauge that pops up over it,
// the no-ammunition notice and the weapon selector's panel, rows and arrows. The bar's
// panels are cream cards with dark rims so the black read-outs stand out on the green
// floor strip; the step buttons are glossy slate keys, the fire button a red one.
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <cmath>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/painter.h"
#include "art/weapon_icons.h"

namespace korv::art {
namespace {

const Ink kCreamTop = ink(250, 244, 226);
const Ink kCreamBottom = ink(216, 202, 170);
const Ink kSlate = ink(86, 124, 176);
const Ink kFireRed = ink(214, 58, 40);
const Ink kGrass = ink(96, 186, 70);

// A cream card: the panels behind read-outs.
void card(Painter& p, double x, double y, double w, double h, double r = 7) {
  p.push_layer();
  p.round_rect(x, y, w, h, r, Fill::vertical(y, y + h, kCreamTop, kCreamBottom));
  // A soft highlight along the top edge.
  p.set_mode(Mode::Atop);
  p.rect(x, y, w, 3, Fill::vertical(y, y + 3, ink(255, 255, 255, 150), ink(255, 255, 255, 0)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 1.5, 1.5, ink(0, 0, 0, 90)));
}

// A glossy key in `base` colour with its lower half darker, as if lit from above.
void key_face(Painter& p, double x, double y, double w, double h, Ink base, double r = 6) {
  p.push_layer();
  p.round_rect(x, y, w, h, r, Fill::vertical(y, y + h, lighten(base, 0.25), darken(base, 0.35)));
  p.set_mode(Mode::Atop);
  p.round_rect(x + 2, y + 1.5, w - 4, h * 0.45, r - 2,
               Fill::vertical(y, y + h * 0.5, ink(255, 255, 255, 120), ink(255, 255, 255, 20)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 1.5, 1, ink(0, 0, 0, 100)));
}

// A white glyph with a dark rim, painted by `fn` on a layer of its own.
template <class Fn>
void glyph(Painter& p, Fn fn, double rim = 1.2) {
  p.push_layer();
  fn();
  p.pop_layer(Fx{}.outlined(kInkOutline, rim));
}

// Capital letters of the few words painted into pictures, as strokes on a 4 x 6 grid.
std::vector<std::vector<Vec>> letter(char c) {
  switch (c) {
    case 'A': return {{{0, 6}, {2, 0}, {4, 6}}, {{0.7, 4}, {3.3, 4}}};
    case 'E': return {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}};
    case 'F': return {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}};
    case 'I': return {{{2, 0}, {2, 6}}, {{0.8, 0}, {3.2, 0}}, {{0.8, 6}, {3.2, 6}}};
    case 'M': return {{{0, 6}, {0, 0}, {2, 3.5}, {4, 0}, {4, 6}}};
    case 'N': return {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}};
    case 'O': return {{{2, 0}, {3.6, 0.8}, {4, 3}, {3.6, 5.2}, {2, 6}, {0.4, 5.2}, {0, 3}, {0.4, 0.8}, {2, 0}}};
    case 'R': return {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}};
    default: return {};
  }
}

// A word in stroke capitals with its top-left at (x, y), `cell` px per grid unit.
void word(Painter& p, const std::string& s, double x, double y, double cell, double width, Ink c) {
  double pen = x;
  for (char ch : s) {
    if (ch != ' ') {
      for (auto& stroke : letter(ch)) {
        std::vector<Vec> pts;
        for (Vec v : stroke) pts.push_back({pen + v.x * cell, y + v.y * cell});
        p.polyline(pts, width, Fill(c));
      }
    }
    pen += (ch == ' ' ? 3.0 : 5.6) * cell;
  }
}
double word_width(const std::string& s, double cell) {
  double w = 0;
  for (char ch : s) w += (ch == ' ' ? 3.0 : 5.6) * cell;
  return w - 1.6 * cell;
}

// A filled arrow head pointing along `deg` (0 right, 90 up) centred on (cx, cy).
void arrow_head(Painter& p, double cx, double cy, double size, double deg, const Fill& f) {
  double a = deg * 3.14159265358979 / 180;
  auto pt = [&](double fwd, double side) {
    return Vec{cx + std::cos(a) * fwd - std::sin(a) * side, cy - std::sin(a) * fwd - std::cos(a) * side};
  };
  p.polygon({pt(size, 0), pt(-size * 0.7, size * 0.9), pt(-size * 0.35, 0), pt(-size * 0.7, -size * 0.9)}, f);
}

// A curved arrow around (cx, cy): counter-clockwise when `ccw`, for the angle keys.
void turn_arrow(Painter& p, double cx, double cy, double r, bool ccw) {
  glyph(p, [&] {
    Path arc;
    if (ccw) arc.arc(cx, cy, r, r, -60, 150);
    else arc.arc(cx, cy, r, r, 240, 30);
    p.stroke(arc, 3, Fill(kInkWhite));
    double end = ccw ? 150 : 30;
    double a = end * 3.14159265358979 / 180;
    double tip_dir = ccw ? end + 90 : end - 90;
    arrow_head(p, cx + std::cos(a) * r, cy - std::sin(a) * r, 4.5, tip_dir, Fill(kInkWhite));
  });
}

void paint_move_buttons(Assets& a) {
  for (int side = 0; side < 2; ++side) {
    make_sprite(a, side == 0 ? "spr_move_left" : "spr_move_right", 24, 34, 1, 12, 17, [side](Painter& p, int) {
      key_face(p, 1, 1, 22, 31, kSlate);
      glyph(p, [&] {
        // A tread below the arrow, so the key reads as "drive".
        p.round_rect(5, 22, 14, 5, 2.5, Fill(kInkWhite));
        arrow_head(p, 12, 13, 6.5, side == 0 ? 180 : 0, Fill(kInkWhite));
      });
    });
  }
  // The move budget: three fuel cells, `frame` of them still lit.
  make_sprite(a, "spr_move", 26, 30, 4, -2, 15, [](Painter& p, int frame) {
    for (int i = 0; i < 3; ++i) {
      bool lit = (2 - i) < frame;
      double y = 2 + i * 9;
      p.push_layer();
      p.round_rect(3, y, 20, 7.5, 2.5,
                   lit ? Fill::vertical(y, y + 7.5, lighten(kGrass, 0.35), darken(kGrass, 0.3))
                       : Fill::vertical(y, y + 7.5, ink(150, 146, 138), ink(96, 92, 88)));
      p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
    }
  });
}

void paint_weapon_button(Assets& a) {
  // Top: the green key carrying the "Weapons" label; bottom: the inset weapon line.
  SpriteBuilder("spr_select", 138, 58)
      .origin(6, 0)
      .bbox_full()
      .paint([](Painter& p, int) {
        card(p, 1, 1, 136, 56);
        key_face(p, 4, 4, 130, 24, ink(120, 200, 96), 5);
        p.push_layer();
        p.round_rect(5, 31, 128, 22, 4, Fill::vertical(31, 53, ink(226, 214, 186), ink(246, 240, 222)));
        p.pop_layer(Fx{}.outlined(darken(kCreamBottom, 0.4), 1));
        // A small shell before the label.
        p.push_layer();
        p.round_rect(9, 10, 6, 12, 2, Fill::vertical(10, 22, ink(232, 196, 90), ink(160, 112, 40)));
        p.ellipse(12, 10, 3, 3.5, Fill(ink(120, 120, 128)));
        p.pop_layer(Fx{}.outlined(kInkOutline, 1));
      })
      .add_to(a);
  // The weapon step keys beside it: the previous and the next weapon.
  for (int down = 0; down < 2; ++down) {
    make_sprite(a, down ? "spr_down_weapon" : "spr_up_weapon", 28, 28, 1, 14, 14, [down](Painter& p, int) {
      key_face(p, 1, 1, 26, 26, ink(120, 200, 96));
      glyph(p, [&] { arrow_head(p, 14, 14, 7, down ? 270 : 90, Fill(kInkWhite)); });
    });
  }
}

void paint_aim_controls(Assets& a) {
  make_sprite(a, "spr_up_angle", 26, 26, 1, 0, 22, [](Painter& p, int) {
    key_face(p, 1, 1, 24, 24, kSlate);
    turn_arrow(p, 13, 13.5, 6.5, true);
  });
  make_sprite(a, "spr_down_angle", 26, 26, 1, 22, 13, [](Painter& p, int) {
    key_face(p, 1, 1, 24, 24, kSlate);
    turn_arrow(p, 13, 13.5, 6.5, false);
  });
  SpriteBuilder("spr_angletxt", 68, 58)
      .bbox_full()
      .paint([](Painter& p, int) {
        card(p, 1, 1, 66, 56);
        // A faint protractor behind the number.
        Path arc;
        arc.arc(34, 50, 22, 22, 0, 180);
        p.stroke(arc, 1.5, Fill(ink(150, 132, 100, 110)));
        for (int t = 0; t <= 180; t += 30) {
          double r = t * 3.14159265358979 / 180;
          p.line(34 + std::cos(r) * 19, 50 - std::sin(r) * 19, 34 + std::cos(r) * 23, 50 - std::sin(r) * 23, 1.2,
                 Fill(ink(150, 132, 100, 110)));
        }
      })
      .add_to(a);
  SpriteBuilder("spr_sliderspeed", 68, 58)
      .bbox_full()
      .paint([](Painter& p, int) {
        card(p, 1, 1, 66, 56);
        // Rising bars behind the number: a power meter.
        for (int i = 0; i < 5; ++i) {
          double h = 4 + i * 3.5;
          p.round_rect(14 + i * 8.5, 52 - h, 5.5, h, 1.5, Fill(ink(150, 132, 100, 90)));
        }
      })
      .add_to(a);
  make_sprite(a, "spr_speed_left", 26, 26, 1, 26, 17, [](Painter& p, int) {
    key_face(p, 1, 1, 24, 24, kSlate);
    glyph(p, [&] { p.round_rect(6, 11.5, 14, 4, 1.5, Fill(kInkWhite)); });
  });
  make_sprite(a, "spr_speed_right", 26, 26, 1, 0, 17, [](Painter& p, int) {
    key_face(p, 1, 1, 24, 24, kSlate);
    glyph(p, [&] {
      p.round_rect(6, 11.5, 14, 4, 1.5, Fill(kInkWhite));
      p.round_rect(11, 6.5, 4, 14, 1.5, Fill(kInkWhite));
    });
  });
}

void paint_fire_button(Assets& a) {
  make_sprite(a, "spr_fire", 70, 60, 1, 0, 0, [](Painter& p, int) {
    key_face(p, 2, 2, 66, 55, kFireRed, 12);
    // A flash ring around the word.
    p.push_layer();
    p.circle_outline(35, 29, 22, 2, Fill(ink(255, 210, 140, 120)));
    p.pop_layer();
    glyph(p, [&] {
      double cell = 2.6;
      word(p, "FIRE", 35 - word_width("FIRE", cell) / 2, 29 - 3 * cell, cell, 3.2, kInkWhite);
    }, 1.4);
  });
}

void paint_power_gauge(Assets& a) {
  // The gauge panel: a dark glass bar with a close key at its right end (x >= 282).
  SpriteBuilder("spr_power", 312, 38)
      .origin(0, 19)
      .bbox_full()
      .paint([](Painter& p, int) {
        p.push_layer();
        p.round_rect(1, 1, 310, 36, 10, Fill::vertical(1, 37, ink(70, 66, 80, 235), ink(30, 28, 36, 235)));
        p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 2, 2));
        p.line(8, 3.5, 304, 3.5, 1, Fill(ink(255, 255, 255, 50)));
        key_face(p, 284, 7, 24, 24, kFireRed, 6);
        glyph(p, [&] {
          p.line(291, 14, 301, 24, 3, Fill(kInkWhite));
          p.line(301, 14, 291, 24, 3, Fill(kInkWhite));
        });
      })
      .add_to(a);
  // The track: a groove from power 0 to power 100, with tick marks every ten. Its touch
  // area reaches 4 px past either end, so a thumb at the very end still gets 0 or 100.
  SpriteBuilder("spr_power_arka", 248, 22)
      .origin(4, 11)
      .bbox_full()
      .paint([](Painter& p, int) {
        p.push_layer();
        p.round_rect(2, 6, 244, 10, 5, Fill::vertical(6, 16, ink(16, 14, 20), ink(70, 66, 78)));
        p.pop_layer(Fx{}.outlined(ink(10, 8, 12), 1));
        for (int i = 0; i <= 10; ++i) {
          double x = 4 + i * 24.0;
          p.line(x, 1, x, i % 5 == 0 ? 5 : 3.5, 1.2, Fill(ink(220, 214, 200, 170)));
          p.line(x, 17, x, i % 5 == 0 ? 21 : 18.5, 1.2, Fill(ink(220, 214, 200, 170)));
        }
      })
      .add_to(a);
  // The fill: one column, stretched along the groove from x 408 to the handle.
  SpriteBuilder("spr_power_scale", 1, 8)
      .origin(1, 4)
      .bbox_full()
      .paint([](Painter& p, int) {
        p.rect(0, 0, 1, 8, Fill::vertical(0, 8, ink(255, 236, 130), ink(226, 110, 20)));
      })
      .add_to(a);
  make_sprite(a, "spr_power_hand", 18, 32, 1, 9, 16, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(2, 1, 14, 30, 6, Fill::linear(2, 0, 16, 0, ink(236, 236, 242), ink(130, 132, 146)));
    for (int i = 0; i < 3; ++i) p.line(5.5, 11 + i * 5, 12.5, 11 + i * 5, 1.5, Fill(ink(90, 90, 104)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 1.5, 1.5));
  });
  // The bubble over a held handle; its point touches the handle's top.
  make_sprite(a, "spr_power_text", 80, 82, 1, 26, 80, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(1, 1, 78, 62, 10, Fill::vertical(1, 63, kCreamTop, kCreamBottom));
    p.polygon({{36, 60}, {54, 60}, {46, 78}}, Fill(kCreamBottom));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 2, 2));
  });
}

void paint_notice(Assets& a) {
  make_sprite(a, "spr_noammo", 210, 56, 1, 105, 28, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(2, 2, 206, 52, 12, Fill::vertical(2, 54, ink(255, 236, 222), ink(236, 196, 176)));
    p.pop_layer(Fx{}.outlined(ink(140, 20, 14), 2.5).shadowed(0, 2, 2));
    // An empty shell struck through.
    p.push_layer();
    p.round_rect(16, 17, 12, 24, 3, Fill::vertical(17, 41, ink(238, 204, 100), ink(168, 116, 40)));
    p.ellipse(22, 17, 6, 7, Fill(ink(140, 140, 150)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
    p.circle_outline(22, 28, 15, 3.5, Fill(ink(206, 30, 20)));
    p.line(12, 18, 32, 38, 3.5, Fill(ink(206, 30, 20)));
    glyph(p, [&] { word(p, "NO AMMO", 50, 16, 3.8, 4, ink(206, 34, 24)); }, 1.4);
  });
}

void paint_selector(Assets& a) {
  // The panel is drawn at 40 % opacity, so it is a strong dark glass that becomes a veil.
  SpriteBuilder("sprite106", 380, 216)
      .bbox_full()
      .paint([](Painter& p, int) {
        p.push_layer();
        p.round_rect(0, 0, 380, 216, 10, Fill::vertical(0, 216, ink(40, 44, 60), ink(10, 12, 20)));
        p.round_rect(321, 4, 55, 208, 8, Fill(ink(90, 96, 120)));
        p.pop_layer(Fx{}.outlined(ink(0, 0, 0), 2));
      })
      .add_to(a);
  SpriteBuilder("spr_selet1", 320, 35)
      .bbox_full()
      .paint([](Painter& p, int) {
        p.push_layer();
        p.round_rect(1, 0.5, 318, 34, 6, Fill::vertical(0, 35, kCreamTop, kCreamBottom));
        p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
        // The icon's well and a groove before the stock column.
        p.round_rect(1.5, 1, 34, 33, 5, Fill(ink(60, 56, 66, 60)));
        p.line(266, 6, 266, 29, 1.2, Fill(ink(150, 132, 100, 140)));
      })
      .add_to(a);
  make_sprite(a, "spr_scroll_arrow", 44, 44, 2, 22, 22, [](Painter& p, int frame) {
    key_face(p, 2, 2, 40, 40, kSlate, 10);
    glyph(p, [&] { arrow_head(p, 22, 22, 11, frame == 1 ? 90 : 270, Fill(kInkWhite)); });
  });
}

}  // namespace

void paint_controls_sprites(Assets& a) {
  paint_move_buttons(a);
  paint_weapon_button(a);
  paint_aim_controls(a);
  paint_fire_button(a);
  paint_power_gauge(a);
  paint_notice(a);
  paint_selector(a);
  paint_weapon_icons(a);
}

}  // namespace korv::art
