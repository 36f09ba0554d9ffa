// The menus around the battle: the tiled backdrop and the grain, the main-menu buttons,
// the setup and settings panels with their slots, highlights, switches and buttons, the
// on-screen keyboard, the connection panel and the pause menu. Panels are cream cards
// with dark rims so the brown front-end lettering reads on them; the backdrop is a dark
// olive plate so the cards stand forward.
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <cmath>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/painter.h"
#include "frontend/player2_layout.h"

namespace korv::art {
namespace {

const Ink kCreamTop = ink(250, 244, 226);
const Ink kCreamBottom = ink(222, 208, 176);
const Ink kSlotTop = ink(196, 180, 146);
const Ink kSlotBottom = ink(226, 214, 186);
const Ink kBrown = ink(80, 72, 62);
const Ink kOlive = ink(104, 124, 64);
const Ink kGold = ink(246, 190, 56);
const Ink kGoOn = ink(88, 176, 70);
const Ink kStopRed = ink(206, 62, 44);
const Ink kSlate = ink(86, 124, 176);

constexpr double kPi = 3.14159265358979323846;

// A cream card with a soft top highlight, a dark rim and a small drop shadow.
void card(Painter& p, double x, double y, double w, double h, double r, Ink top = kCreamTop,
          Ink bottom = kCreamBottom) {
  p.push_layer();
  p.round_rect(x, y, w, h, r, Fill::vertical(y, y + h, top, bottom));
  p.set_mode(Mode::Atop);
  p.rect(x, y, w, 4, Fill::vertical(y, y + 4, ink(255, 255, 255, 160), ink(255, 255, 255, 0)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 2).shadowed(0, 2, 2, ink(0, 0, 0, 110)));
}

// A sunken slot in a card: darker at its top edge, as if pressed into the panel.
void slot(Painter& p, double x, double y, double w, double h, double r = 6) {
  p.push_layer();
  p.round_rect(x, y, w, h, r, Fill::vertical(y, y + h, kSlotTop, kSlotBottom));
  p.set_mode(Mode::Atop);
  p.rect(x, y, w, 3, Fill(ink(60, 50, 40, 70)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(ink(120, 104, 80), 1.2));
}

// A glossy key in `base` with its lower half darker, lit from above.
void key_face(Painter& p, double x, double y, double w, double h, Ink base, double r = 7) {
  p.push_layer();
  p.round_rect(x, y, w, h, r, Fill::vertical(y, y + h, lighten(base, 0.25), darken(base, 0.3)));
  p.set_mode(Mode::Atop);
  p.round_rect(x + 2, y + 1.5, w - 4, h * 0.45, r - 2,
               Fill::vertical(y, y + h * 0.5, ink(255, 255, 255, 120), ink(255, 255, 255, 16)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 1.5, 1, ink(0, 0, 0, 100)));
}

// A white glyph with a dark rim, painted by `fn` on a layer of its own.
template <class Fn>
void glyph(Painter& p, Fn fn, Ink rim = kInkOutline, double width = 1.3) {
  p.push_layer();
  fn();
  p.pop_layer(Fx{}.outlined(rim, width));
}

void arrow_head(Painter& p, double cx, double cy, double size, double deg, const Fill& f) {
  double a = deg * kPi / 180;
  auto pt = [&](double fwd, double side) {
    return Vec{cx + std::cos(a) * fwd - std::sin(a) * side, cy - std::sin(a) * fwd - std::cos(a) * side};
  };
  p.polygon({pt(size, 0), pt(-size * 0.7, size * 0.9), pt(-size * 0.35, 0), pt(-size * 0.7, -size * 0.9)}, f);
}

// --- icons, each centred on (cx, cy) ---

void tank_icon(Painter& p, double cx, double cy, Ink c) {
  p.round_rect(cx - 13, cy - 1, 26, 9, 4, Fill(c));
  p.round_rect(cx - 7, cy - 7, 14, 7, 3, Fill(c));
  p.line(cx + 4, cy - 4, cx + 15, cy - 9, 3, Fill(c));
  for (int i = 0; i < 4; ++i) p.circle(cx - 9 + i * 6, cy + 9, 2.4, Fill(c));
}

void gear_icon(Painter& p, double cx, double cy, Ink c) {
  p.set_fill_rule(FillRule::EvenOdd);
  Path g = Path::star(cx, cy, 14, 10.5, 8, 90);
  g.add(Path::circle(cx, cy, 5));
  p.fill(g, Fill(c));
  p.set_fill_rule(FillRule::NonZero);
}

void scroll_icon(Painter& p, double cx, double cy, Ink c) {
  p.round_rect(cx - 10, cy - 13, 20, 26, 3, Fill(c));
  for (int i = 0; i < 4; ++i)
    p.line(cx - 6, cy - 7 + i * 5, cx + (i == 3 ? 1 : 6), cy - 7 + i * 5, 2, Fill(ink(80, 90, 50)));
}

// A play mark with the bar of a pause before it: carry on where it stood.
void resume_icon(Painter& p, double cx, double cy, Ink c) {
  p.round_rect(cx - 12, cy - 11, 6, 22, 2, Fill(c));
  p.polygon({{cx - 2, cy - 12}, {cx + 14, cy}, {cx - 2, cy + 12}}, Fill(c));
}

// A mast sending out waves both ways: play someone on another device.
void online_icon(Painter& p, double cx, double cy, Ink c) {
  p.circle(cx, cy - 3, 3.5, Fill(c));
  p.polygon({{cx - 2, cy}, {cx + 2, cy}, {cx + 5, cy + 13}, {cx - 5, cy + 13}}, Fill(c));
  for (int side : {-1, 1})
    for (int k = 0; k < 2; ++k) {
      Path wave;
      const double r = 8 + k * 6;
      wave.arc(cx, cy - 3, r, r, side < 0 ? 135 : -45, side < 0 ? 225 : 45);
      p.stroke(wave, 2.5, Fill(c));
    }
}

// A plus: make something new (a room for a friend to join).
void plus_icon(Painter& p, double cx, double cy, Ink c) {
  p.line(cx - 11, cy, cx + 11, cy, 5, Fill(c));
  p.line(cx, cy - 11, cx, cy + 11, 5, Fill(c));
}

// An arrow into a door: go in (join a room by its code).
void enter_icon(Painter& p, double cx, double cy, Ink c) {
  p.polyline({{cx + 1, cy - 12}, {cx + 12, cy - 12}, {cx + 12, cy + 12}, {cx + 1, cy + 12}}, 3, Fill(c));
  p.line(cx - 13, cy, cx + 1, cy, 4, Fill(c));
  arrow_head(p, cx + 5, cy, 9, 0, Fill(c));
}

void power_icon(Painter& p, double cx, double cy, Ink c) {
  Path arc;
  arc.arc(cx, cy, 11, 11, 120, 420);
  p.stroke(arc, 3.5, Fill(c));
  p.line(cx, cy - 14, cx, cy - 2, 3.5, Fill(c));
}

void check_icon(Painter& p, double cx, double cy, double s, Ink c) {
  p.polyline({{cx - 9 * s, cy}, {cx - 3 * s, cy + 7 * s}, {cx + 10 * s, cy - 8 * s}}, 4.5 * s, Fill(c));
}

void back_icon(Painter& p, double cx, double cy, double s, Ink c) {
  p.line(cx - 4 * s, cy, cx + 10 * s, cy, 4.5 * s, Fill(c));
  arrow_head(p, cx - 6 * s, cy, 9 * s, 180, Fill(c));
}

void reset_icon(Painter& p, double cx, double cy, double s, Ink c) {
  Path arc;
  arc.arc(cx, cy, 9 * s, 9 * s, 60, 330);
  p.stroke(arc, 3.5 * s, Fill(c));
  double a = 60 * kPi / 180;
  arrow_head(p, cx + std::cos(a) * 9 * s, cy - std::sin(a) * 9 * s, 6 * s, 150, Fill(c));
}

void note_icon(Painter& p, double cx, double cy, Ink c) {
  p.ellipse(cx - 6, cy + 7, 5, 4, Fill(c));
  p.ellipse(cx + 7, cy + 4, 5, 4, Fill(c));
  p.line(cx - 1.5, cy + 7, cx - 1.5, cy - 9, 2.5, Fill(c));
  p.line(cx + 11.5, cy + 4, cx + 11.5, cy - 12, 2.5, Fill(c));
  p.polygon({{cx - 2.5, cy - 10}, {cx + 12.5, cy - 14}, {cx + 12.5, cy - 9}, {cx - 2.5, cy - 5}}, Fill(c));
}

void phone_icon(Painter& p, double cx, double cy, Ink c) {
  p.round_rect(cx - 6, cy - 11, 12, 22, 3, Fill(c));
  p.rect(cx - 4, cy - 8, 8, 14, Fill(ink(180, 170, 150)));
  for (int side : {-1, 1}) {
    p.line(cx + side * 10, cy - 6, cx + side * 10, cy + 6, 1.8, Fill(c));
    p.line(cx + side * 14, cy - 3, cx + side * 14, cy + 3, 1.8, Fill(c));
  }
}

void wind_icon(Painter& p, double cx, double cy, Ink c) {
  for (int i = 0; i < 3; ++i) {
    double y = cy - 7 + i * 7;
    double len = i == 1 ? 12 : 8;
    p.line(cx - 11, y, cx + len - 6, y, 2.5, Fill(c));
    Path curl;
    curl.arc(cx + len - 6, y - 3, 3, 3, -90, 150);
    p.stroke(curl, 2.5, Fill(c));
  }
}

// --- the backdrop and the grain ---

void paint_backdrop(Assets& a) {
  // A dark olive plate with diagonal ribs; the ribs repeat every 32 px in x + y, so the
  // 128 px tile joins itself seamlessly.
  SpriteBuilder("spr_backdrop", 128, 128).bbox_full().paint([](Painter& p, int) {
    p.rect(0, 0, 128, 128, Fill(ink(62, 70, 52)));
    for (int k = -4; k < 8; ++k) {
      double o = k * 32.0;
      p.polygon({{o, 0}, {o + 12, 0}, {o + 12 - 128, 128}, {o - 128, 128}}, Fill(ink(70, 80, 58)));
      p.line(o + 12, 0, o + 12 - 128, 128, 1, Fill(ink(90, 100, 72, 120)));
    }
    p.speckle(0.06, 71);
  }).add_to(a);

  SpriteBuilder("spr_noise", 256, 256, 2).origin(128, 128).bbox_full().paint([](Painter& p, int frame) {
    // White dots of random strength, set straight into an image: a shape per pixel is slow.
    Image dots = Image::make(256, 256, 0);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        double v = hash01(x, y, 1000 + frame * 77);
        if (v > 0.55) dots.at(x, y) = rgba(255, 255, 255, static_cast<std::uint8_t>((v - 0.55) / 0.45 * 255));
      }
    p.image(dots, 0, 0, 256, 256, 0, 0);
  }).add_to(a);
}

// --- main menu ---

void paint_menu_buttons(Assets& a) {
  struct Spec {
    const char* name;
    Ink badge;
    void (*icon)(Painter&, double, double, Ink);
    int w = 300;
  };
  const Spec specs[] = {{"spr_but_continue", ink(214, 128, 40), resume_icon},
                        {"spr_but_singleplayer", kOlive, tank_icon},
                        {"spr_but_settings", kSlate, gear_icon},
                        {"spr_but_credit", ink(176, 140, 70), scroll_icon},
                        {"spr_but_exit", kStopRed, power_icon},
                        {"spr_but_online", ink(52, 112, 168), online_icon, 190},
                        {"spr_but_room_create", kOlive, plus_icon},
                        {"spr_but_room_join", ink(52, 112, 168), enter_icon},
                        {"spr_but_back", kSlate, [](Painter& p, double cx, double cy, Ink c) { back_icon(p, cx, cy, 1, c); }}};
  for (const Spec& s : specs) {
    SpriteBuilder(s.name, s.w, 60, 2).bbox_full().paint([s](Painter& p, int frame) {
      const bool lit = frame == 1;
      const double w = s.w;
      p.push_layer();
      p.round_rect(3, 3, w - 6, 52, 14,
                   Fill::vertical(3, 55, lit ? ink(255, 248, 220) : kCreamTop, lit ? ink(240, 214, 150) : kCreamBottom));
      p.set_mode(Mode::Atop);
      p.rect(0, 3, w, 5, Fill::vertical(3, 8, ink(255, 255, 255, 170), ink(255, 255, 255, 0)));
      p.set_mode(Mode::Over);
      p.pop_layer(Fx{}.outlined(lit ? ink(150, 96, 16) : kInkOutline, lit ? 2.5 : 2).shadowed(0, 3, 2.5));
      // The icon badge at the left end.
      p.push_layer();
      p.circle(32, 29, 21, Fill::radial(26, 22, 26, lighten(s.badge, 0.35), darken(s.badge, 0.2)));
      p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
      glyph(p, [&] { s.icon(p, 32, 29, kInkWhite); }, darken(s.badge, 0.5), 1.2);
      if (lit) {
        // A chevron at the right end points the way.
        arrow_head(p, w - 24, 29, 8, 0, Fill(ink(150, 96, 16)));
      }
    }).add_to(a);
  }
}

// --- panels shared by setup and settings ---

void paint_header(Assets& a) {
  // The ribbon over a panel's top edge; its origin is its top centre.
  SpriteBuilder("spr_header", 260, 50).origin(130, 0).bbox_full().paint([](Painter& p, int) {
    p.push_layer();
    p.polygon({{2, 10}, {30, 10}, {30, 44}, {2, 44}, {14, 27}}, Fill(darken(kOlive, 0.25)));
    p.polygon({{258, 10}, {230, 10}, {230, 44}, {258, 44}, {246, 27}}, Fill(darken(kOlive, 0.25)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
    card(p, 22, 2, 216, 40, 8, ink(255, 236, 180), ink(232, 196, 110));
  }).add_to(a);
}

// The big panel card, 584 x 420, whose slots are painted by `slots` in screen coordinates
// less the panel's top-left.
template <class Fn>
void panel(Assets& a, const char* name, Fn slots) {
  SpriteBuilder(name, 590, 426).bbox_full().paint([slots](Painter& p, int) {
    card(p, 2, 2, 580, 416, 16);
    // A faint inner rule frames the content.
    p.round_rect_outline(12, 12, 560, 396, 10, 1.2, Fill(ink(176, 158, 122, 150)));
    slots(p);
  }).add_to(a);
}

// The highlight of a chosen strip or tile, w x h: a glowing gold frame over a faint wash.
void gold_frame(Assets& a, const char* name, int w, int h) {
  SpriteBuilder(name, w, h).bbox(0, 0, w - 2, h - 1).paint([w, h](Painter& p, int) {
    p.push_layer();
    p.round_rect_outline(1.5, 1.5, w - 3, h - 3, 8, 3, Fill(kGold));
    p.round_rect(3, 3, w - 6, h - 6, 7, Fill(ink(255, 220, 110, 70)));
    p.pop_layer(Fx{}.outlined(ink(120, 76, 10), 1).glowing(ink(255, 210, 90, 150), 2));
  }).add_to(a);
}

void paint_setup(Assets& a) {
  panel(a, "spr_options_arka", [](Painter& p) {
    const double ox = 108, oy = 40;
    for (double left : {309.0, 455.0}) slot(p, left - ox, 76 - oy, 136, 42, 8);  // the opponents
    slot(p, 314 - ox, 128 - oy, 266, 46, 8);  // name field
    for (double left : {309.0, 367.0, 425.0, 486.0, 544.0}) slot(p, left - ox, 185 - oy, 48, 48, 7);
    for (double left : {309.0, 367.0, 425.0, 483.0, 541.0}) slot(p, left - ox, 246 - oy, 51, 48, 7);
    // Dotted guides from the captions to their controls.
    for (double y : {97.0, 151.0, 209.0, 270.0, 328.0})
      for (double x = 246; x < 296; x += 8) p.circle(x - ox, y - oy, 1.3, Fill(ink(176, 158, 122)));
  });

  // The computer's level strip, shown only while the computer is the opponent.
  SpriteBuilder("spr_dif_strip", 253, 48).bbox_full().paint([](Painter& p, int) {
    slot(p, 0, 0, 253, 48, 8);
    for (double edge : {431.0 - 347, 515.0 - 347}) p.line(edge, 6, edge, 42, 1.2, Fill(ink(150, 132, 100)));
  }).add_to(a);

  // The chosen opponent's tile: a gold frame like the level's.
  gold_frame(a, "spr_opponent_select", 137, 42);

  // The computer's face on its tile: a little screen on a stand, its eyes lit.
  make_sprite(a, "spr_computer_icon", 34, 30, 1, 17, 15, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(3, 2, 28, 20, 4, Fill::vertical(2, 22, ink(112, 128, 150), ink(58, 68, 86)));
    p.rect(13, 22, 8, 3, Fill(ink(70, 78, 94)));
    p.round_rect(8, 25, 18, 3, 1.5, Fill(ink(86, 96, 114)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.3));
    p.round_rect(6, 5, 22, 14, 2, Fill::vertical(5, 19, ink(40, 70, 60), ink(20, 40, 34)));
    for (double ex : {12.0, 22.0}) p.circle(ex, 11, 2, Fill(ink(120, 255, 170)));
    p.line(13, 15.5, 21, 15.5, 1.3, Fill(ink(120, 255, 170)));
  });

  // The second player's card: their name field and five colour tiles, laid out as the
  // setup's own rows (frontend/setup_opponent.h places them).
  namespace P = player2_layout;
  SpriteBuilder("spr_player2_card", static_cast<int>(P::kW), static_cast<int>(P::kH)).bbox_full().paint([](Painter& p, int) {
    card(p, 2, 2, P::kW - 4, P::kH - 6, 14);
    p.round_rect_outline(10, 10, P::kW - 20, P::kH - 22, 9, 1.2, Fill(ink(176, 158, 122, 150)));
    slot(p, P::kFieldLeft - P::kX, P::kFieldTop - P::kY, P::kFieldW, P::kFieldH, 8);
    for (int i = 0; i < 5; ++i)
      slot(p, P::kTileLeft + P::kTileStep * i - P::kX, P::kTileTop - P::kY, P::kTileW, P::kTileH, 7);
    for (double y : {P::kFieldTop + P::kFieldH / 2, P::kTileTop + P::kTileH / 2})
      for (double x = P::kGuideLeft; x < P::kGuideRight; x += 8) p.circle(x - P::kX, y - P::kY, 1.3, Fill(ink(176, 158, 122)));
  }).add_to(a);

  // Over a colour tile the other player has taken: a dark ring crossed through.
  make_sprite(a, "spr_taken_mark", 26, 26, 1, 13, 13, [](Painter& p, int) {
    p.push_layer();
    p.circle_outline(13, 13, 9, 3, Fill(ink(150, 44, 30)));
    p.line(7, 19, 19, 7, 3, Fill(ink(150, 44, 30)));
    p.pop_layer(Fx{}.outlined(ink(250, 240, 220), 1.2));
  });

  // The highlight of the chosen tile: frame 0 for a 48 px round tile, 1 for a 51 px colour tile.
  SpriteBuilder("spr_setup_select", 51, 48, 2).bbox(0, 0, 47, 47).paint([](Painter& p, int frame) {
    double w = frame == 0 ? 48 : 51;
    p.push_layer();
    p.round_rect_outline(1.5, 1.5, w - 3, 45, 7, 3, Fill(kGold));
    p.round_rect(3, 3, w - 6, 42, 6, Fill(ink(255, 220, 110, 60)));
    p.pop_layer(Fx{}.outlined(ink(120, 76, 10), 1).glowing(ink(255, 210, 90, 150), 2));
  }).add_to(a);

  // The colour previews' barrel, raised 35 degrees, its pivot at the origin so that it meets
  // the hull's turret dome; pale, so the tank colour tints it like the hull.
  make_sprite(a, "spr_gun", 26, 18, 1, 4, 14, [](Painter& p, int) {
    p.push_layer();
    p.rotate(35, 4, 14);
    p.round_rect(3, 12.2, 18, 3.6, 1.4, Fill::vertical(12.2, 15.8, ink(250, 250, 246), ink(182, 182, 178)));
    p.rect(17.5, 11.4, 4.5, 5.2, Fill::vertical(11.4, 16.6, ink(236, 236, 232), ink(162, 162, 158)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.1));
  });

  gold_frame(a, "spr_dif_select", 86, 48);

  // The wind toggle: a grey key when off, a green one with the wind blowing when on.
  SpriteBuilder("spr_gamewind", 36, 36, 2).bbox_full().paint([](Painter& p, int frame) {
    key_face(p, 1.5, 1.5, 33, 33, frame == 1 ? kGoOn : ink(150, 146, 138), 8);
    glyph(p, [&] { wind_icon(p, 18, 18, frame == 1 ? kInkWhite : ink(226, 222, 214)); }, kInkOutline, 1);
  }).add_to(a);

  // Back (frames 0 and 2) and accept (1 and 3); the pressed frames sit lower and darker.
  SpriteBuilder("spr_newgame_acept", 174, 50, 4).bbox_full().paint([](Painter& p, int frame) {
    const bool accept = frame % 2 == 1, down = frame >= 2;
    Ink base = accept ? kGoOn : ink(190, 120, 60);
    if (down) base = darken(base, 0.2);
    double dy = down ? 2 : 0;
    key_face(p, 3, 2 + dy, 168, 44 - (down ? 1 : 0), base, 12);
    glyph(p, [&] {
      if (accept) check_icon(p, 87, 24 + dy, 1.2, kInkWhite);
      else back_icon(p, 87, 24 + dy, 1.2, kInkWhite);
    });
  }).add_to(a);
}

void paint_settings(Assets& a) {
  panel(a, "spr_setting_arka", [](Painter& p) {
    const double ox = 108, oy = 32;
    // The slider's groove from 270 to 570 at y 134, and the read-out box.
    p.push_layer();
    p.round_rect(262 - ox, 128 - oy, 316, 12, 6, Fill::vertical(128 - oy, 140 - oy, ink(70, 60, 48), ink(130, 116, 94)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
    for (int i = 0; i <= 10; ++i) {
      double x = 270 + i * 30 - ox;
      p.line(x, 144 - oy, x, (i % 5 == 0 ? 152 : 149) - oy, 1.3, Fill(ink(150, 132, 100)));
    }
    slot(p, 600 - ox, 118 - oy, 64, 34, 7);
    for (double y : {137.0, 199.0, 265.0})
      for (double x = 246; x < 280; x += 8) p.circle(x - ox, y - oy, 1.3, Fill(ink(176, 158, 122)));
  });

  make_sprite(a, "spr_setting_handler", 28, 38, 1, 14, 19, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(3, 2, 22, 34, 8, Fill::linear(3, 0, 25, 0, ink(255, 236, 170), ink(206, 150, 40)));
    for (int i = 0; i < 3; ++i) p.line(9, 13 + i * 6, 19, 13 + i * 6, 1.6, Fill(ink(150, 100, 20)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.6).shadowed(0, 2, 1.5));
  });

  // One column of the groove's lit part, stretched from the left end to the knob.
  SpriteBuilder("spr_setting_scale", 1, 10).origin(0, 5).bbox_full().paint([](Painter& p, int) {
    p.rect(0, 0, 1, 10, Fill::vertical(0, 10, ink(255, 230, 120), ink(222, 128, 24)));
  }).add_to(a);

  // A switch bar with an "on" key at its left (x 16..46) and an "off" key at its right
  // (x 198..230); frame 0 lights the first, frame 1 the second.
  auto switch_bar = [&a](const char* name, void (*icon)(Painter&, double, double, Ink)) {
    SpriteBuilder(name, 252, 48, 2).bbox_full().paint([icon](Painter& p, int frame) {
      p.push_layer();
      p.round_rect(2, 4, 248, 40, 20, Fill::vertical(4, 44, ink(96, 88, 76), ink(150, 138, 118)));
      p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
      key_face(p, 14, 7, 34, 34, frame == 0 ? kGoOn : ink(140, 136, 128), 17);
      key_face(p, 197, 7, 34, 34, frame == 1 ? kStopRed : ink(140, 136, 128), 17);
      glyph(p, [&] {
        check_icon(p, 31, 24, 0.75, kInkWhite);
        p.line(207, 17, 221, 31, 3.5, Fill(kInkWhite));
        p.line(221, 17, 207, 31, 3.5, Fill(kInkWhite));
      }, kInkOutline, 1);
      glyph(p, [&] { icon(p, 123, 24, frame == 0 ? ink(255, 246, 220) : ink(200, 192, 176)); }, kInkOutline, 1.2);
    }).add_to(a);
  };
  switch_bar("spr_setting_sound_button", note_icon);
  switch_bar("spr_setting_vib_button", phone_icon);

  // Defaults (frames 0 and 2) and accept (1 and 3).
  SpriteBuilder("spr_setting_accept", 174, 50, 4).bbox_full().paint([](Painter& p, int frame) {
    const bool accept = frame % 2 == 1, down = frame >= 2;
    Ink base = accept ? kGoOn : kSlate;
    if (down) base = darken(base, 0.2);
    double dy = down ? 2 : 0;
    key_face(p, 3, 2 + dy, 168, 44 - (down ? 1 : 0), base, 12);
    glyph(p, [&] {
      if (accept) check_icon(p, 87, 24 + dy, 1.2, kInkWhite);
      else reset_icon(p, 87, 24 + dy, 1.2, kInkWhite);
    });
  }).add_to(a);
}

// --- on-screen keyboard ---

void paint_keyboard(Assets& a) {
  SpriteBuilder("spr_keyboard", 800, 240).bbox_full().paint([](Painter& p, int) {
    p.rect(0, 0, 800, 240, Fill::vertical(0, 240, ink(58, 56, 64, 245), ink(28, 26, 32, 250)));
    p.rect(0, 0, 800, 3, Fill(ink(10, 8, 12)));
    p.rect(0, 3, 800, 1, Fill(ink(255, 255, 255, 40)));
  }).add_to(a);

  auto cap = [&a](const char* name, int w, int h, Ink base) {
    SpriteBuilder(name, w, h, 2).bbox_full().paint([w, h, base](Painter& p, int frame) {
      Ink b = frame == 1 ? ink(255, 214, 110) : base;
      key_face(p, 2, 2, w - 4, h - 5, b, 8);
    }).add_to(a);
  };
  cap("spr_key", 74, 54, ink(236, 232, 222));
  cap("spr_key_wide", 104, 54, ink(112, 110, 124));
  cap("spr_key_space", 304, 54, ink(236, 232, 222));

  make_sprite(a, "spr_hint", 94, 84, 1, 0, 0, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(3, 2, 88, 68, 12, Fill::vertical(2, 70, ink(255, 252, 244), ink(226, 220, 206)));
    p.polygon({{36, 68}, {58, 68}, {47, 81}}, Fill(ink(226, 220, 206)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5).shadowed(0, 2, 2));
  });

  // Shift: an outlined arrow, filled while the next letter is upper case.
  make_sprite(a, "spr_capslock_icon", 28, 28, 2, 14, 14, [](Painter& p, int frame) {
    std::vector<Vec> arrow{{14, 3}, {25, 14}, {19, 14}, {19, 24}, {9, 24}, {9, 14}, {3, 14}};
    if (frame == 1) p.polygon(arrow, Fill(kInkWhite));
    p.polyline(arrow, 2.2, Fill(kInkWhite), true);
  });
  make_sprite(a, "spr_delete_icon", 34, 24, 1, 17, 12, [](Painter& p, int) {
    p.push_layer();
    p.polygon({{2, 12}, {11, 2}, {32, 2}, {32, 22}, {11, 22}}, Fill(kInkWhite));
    p.set_mode(Mode::Erase);
    p.line(16, 7, 26, 17, 2.6, Fill(kInkWhite));
    p.line(26, 7, 16, 17, 2.6, Fill(kInkWhite));
    p.pop_layer();
  });
  make_sprite(a, "spr_newline_icon", 32, 26, 1, 16, 13, [](Painter& p, int) {
    p.polyline({{26, 3}, {26, 15}, {9, 15}}, 3, Fill(kInkWhite));
    arrow_head(p, 8, 15, 7, 180, Fill(kInkWhite));
  });
}

// --- connection panel ---

void paint_internet(Assets& a) {
  // Centred on its position; its two keys fill the lower half: quit on the left, retry on the right.
  make_sprite(a, "spr_internet", 400, 220, 1, 200, 110, [](Painter& p, int) {
    card(p, 4, 4, 392, 208, 16);
    // A signal fan struck through.
    p.push_layer();
    for (int i = 0; i < 3; ++i) {
      Path arc;
      arc.arc(200, 84, 14 + i * 14, 14 + i * 14, 45, 135);
      p.stroke(arc, 5, Fill(kBrown));
    }
    p.circle(200, 84, 5, Fill(kBrown));
    p.pop_layer();
    p.line(168, 36, 232, 92, 5, Fill(kStopRed));
    key_face(p, 16, 112, 174, 88, kStopRed, 14);
    key_face(p, 200, 112, 170, 88, kGoOn, 14);
    glyph(p, [&] { power_icon(p, 103, 156, kInkWhite); });
    glyph(p, [&] { reset_icon(p, 285, 156, 1.6, kInkWhite); });
  });
}

// --- pause menu ---

void paint_pause(Assets& a) {
  // Between the power steps and the fire button; the label "Menu" is written over its lower half.
  make_sprite(a, "spr_pause_button", 64, 48, 1, 0, 0, [](Painter& p, int) {
    key_face(p, 2, 2, 60, 43, kSlate, 10);
    glyph(p, [&] {
      for (int i = 0; i < 3; ++i) p.round_rect(22, 7 + i * 4.5, 20, 2.5, 1.2, Fill(kInkWhite));
    }, kInkOutline, 0.8);
  });
  // The panel rims the three rows: drawn at the rows' top-left, it reaches 20 px around the
  // buttons painted on them.
  SpriteBuilder("spr_pause", 290, 206).origin(20, 20).bbox_full().paint([](Painter& p, int) {
    card(p, 3, 3, 284, 200, 16);
  }).add_to(a);
  // Each 60 px row carries its button in its upper 46 px, where the label is written; the
  // rest is the gap to the next row.
  SpriteBuilder("spr_pause_row", 250, 60).bbox_full().paint([](Painter& p, int) {
    key_face(p, 4, 2, 242, 44, ink(236, 232, 222), 12);
  }).add_to(a);
  SpriteBuilder("spr_pause_backdrop", 128, 128).bbox_full().paint([](Painter& p, int) {
    p.rect(0, 0, 128, 128, Fill(ink(34, 38, 46)));
    for (int k = -4; k < 8; ++k) {
      double o = k * 32.0;
      p.polygon({{o, 0}, {o + 12, 0}, {o + 12 - 128, 128}, {o - 128, 128}}, Fill(ink(40, 44, 54)));
    }
    p.speckle(0.05, 93);
  }).add_to(a);
}

}  // namespace

void paint_pause_sprites(Assets& a) { paint_pause(a); }

// Each screen's own art waits for the screen; the backdrop and the ribbon are shared by
// several screens (the ribbon by the results too), so they come on their own.
std::vector<ArtGroup> frontend_groups() {
  return {
      {"backdrop", paint_backdrop, {"spr_backdrop", "spr_noise"}, {}},
      {"menu",
       paint_menu_buttons,
       {"spr_but_back", "spr_but_continue", "spr_but_credit", "spr_but_exit", "spr_but_online", "spr_but_room_create",
        "spr_but_room_join", "spr_but_settings", "spr_but_singleplayer"},
       {}},
      {"header", paint_header, {"spr_header"}, {}},
      {"setup",
       paint_setup,
       {"spr_computer_icon", "spr_dif_select", "spr_dif_strip", "spr_gamewind", "spr_gun", "spr_newgame_acept",
        "spr_opponent_select", "spr_options_arka", "spr_player2_card", "spr_setup_select", "spr_taken_mark"},
       {}},
      {"settings",
       paint_settings,
       {"spr_setting_accept", "spr_setting_arka", "spr_setting_handler", "spr_setting_scale", "spr_setting_sound_button",
        "spr_setting_vib_button"},
       {}},
      {"keyboard",
       paint_keyboard,
       {"spr_capslock_icon", "spr_delete_icon", "spr_hint", "spr_key", "spr_key_space", "spr_key_wide", "spr_keyboard",
        "spr_newline_icon"},
       {}},
      {"internet", paint_internet, {"spr_internet"}, {}},
  };
}

}  // namespace korv::art
