// The battle's own art: both tanks (painted in pale neutral tones, so the tank colour
// multiplied over them gives the hull its colour while tracks and outlines stay dark), the
// barrel with its recoil frames, the aim reticle, the turn arrow and the computer's
// question mark, the plain shell and the arrow for shells above the screen, the explosion
// frames, the round panel, the wind tab and its arrows, the far hills and the clouds.
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <cmath>
#include <vector>

#include "art/art.h"
#include "art/painter.h"
#include "art/tank_art.h"

namespace korv::art {
namespace {

constexpr double kTau = 6.283185307179586;

const Ink kHullLight = ink(250, 250, 246);

}  // namespace

void paint_tank_hull(Painter& p, Ink tint) {
  auto t = [tint](Ink c) { return tinted(c, tint); };
  // Tracks: a dark rounded band with road wheels.
  p.push_layer();
  p.round_rect(3, 14, 30, 7.5, 3.7, Fill::vertical(14, 21.5, t(ink(96, 98, 104)), t(ink(36, 38, 44))));
  for (int i = 0; i < 5; ++i) {
    const double cx = 7.5 + i * 5.25;
    p.circle(cx, 17.8, 2.2, Fill::radial(cx - 0.6, 17.2, 2.4, t(ink(190, 192, 196)), t(ink(92, 94, 100))));
    p.circle(cx, 17.8, 0.8, Fill(t(ink(60, 62, 68))));
  }
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
  // Hull: a sloped deck over the tracks.
  p.push_layer();
  p.polygon({{1.5, 14.5}, {6, 9.5}, {30, 9.5}, {34.5, 14.5}, {32, 15.5}, {4, 15.5}},
            Fill::vertical(9.5, 15.5, t(kHullLight), t(ink(196, 196, 190))));
  p.set_mode(Mode::Atop);
  p.rect(0, 9.5, 36, 1.4, Fill(t(ink(255, 255, 255, 200))));
  p.rect(0, 14, 36, 1.5, Fill(t(ink(0, 0, 0, 40))));
  p.set_mode(Mode::Over);
  // Turret dome around the gun point (18, 7).
  p.ellipse(18, 9.5, 8.5, 6.2, Fill::radial(15.5, 6, 9, t(kHullLight), t(ink(200, 200, 194))));
  p.set_mode(Mode::Atop);
  p.rect(9, 9.4, 18, 0.9, Fill(t(ink(0, 0, 0, 50))));
  p.circle(15, 6.2, 1.6, Fill(t(ink(255, 255, 255, 220))));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.3));
  // Hatch and a rivet line.
  p.circle(20.5, 5.4, 1.3, Fill(t(ink(140, 140, 136))));
  for (int i = 0; i < 5; ++i) p.circle(8 + i * 5, 12.4, 0.55, Fill(t(ink(150, 150, 146))));
}

void paint_tank_tracks(Painter& p) {
  p.push_layer();
  p.round_rect(3, 14, 30, 7.5, 3.7, Fill::vertical(14, 21.5, ink(104, 106, 112), ink(38, 40, 46)));
  for (int i = 0; i < 5; ++i) {
    const double cx = 7.5 + i * 5.25;
    p.circle(cx, 17.8, 2.3, Fill::radial(cx - 0.7, 17.1, 2.5, ink(214, 216, 220), ink(110, 112, 118)));
    p.circle(cx, 17.8, 0.9, Fill(ink(58, 60, 66)));
  }
  // Track links along the top run.
  for (int i = 0; i < 14; ++i) p.rect(5 + i * 2.0, 14.3, 0.8, 1.2, Fill(ink(150, 152, 158)));
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
}

void paint_tank_barrel(Painter& p, int frame, Ink tint) {
  auto t = [tint](Ink c) { return tinted(c, tint); };
  const double back = (9 - frame) / 9.0 * 6;
  p.push_layer();
  p.round_rect(2 - back, 2.3, 24, 3.4, 1.4, Fill::vertical(2.3, 5.7, t(kHullLight), t(ink(180, 180, 176))));
  p.rect(21 - back, 1.5, 5.5, 5, Fill::vertical(1.5, 6.5, t(ink(235, 235, 230)), t(ink(160, 160, 156))));
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.1));
  p.set_alpha(0.7);
  p.line(3 - back, 3, 20 - back, 3, 0.7, Fill(t(ink(255, 255, 255))));
  if (frame < 3) p.soft_disc(27.5 - back, 4, 3.5 - frame, t(ink(255, 220, 120, 200)), 0.2);  // muzzle flash
}

namespace {

void paint_tank(Assets& a) {
  // 36 x 22, origin on the ground under the middle of the tracks; the turret dome is
  // centred on the gun point, 14 px above the origin.
  make_sprite(a, "spr_tank", 36, 22, 1, 18, 21, [](Painter& p, int) { paint_tank_hull(p, kInkWhite); });
}

// Tracks and road wheels in their own steel colours, drawn untinted over the hull's.
void paint_tracks(Assets& a) {
  SpriteBuilder("spr_tank_tracks", 36, 22, 1)
      .origin(18, 21)
      .paint([](Painter& p, int) { paint_tank_tracks(p); })
      .add_to(a);
}

void paint_gun(Assets& a) {
  // Ten frames: frame 9 at rest, lower frames pulled back after a shot. Origin at the pivot.
  make_sprite(a, "spr_gun1", 30, 8, 10, 4, 4,
              [](Painter& p, int frame) { paint_tank_barrel(p, frame, kInkWhite); });
}

void paint_crosshair(Assets& a) {
  // A reticle 44 px out along the barrel's line, with two guide dots; white so it takes the tint.
  make_sprite(a, "spr_crosshair", 60, 20, 1, 0, 10, [](Painter& p, int) {
    p.push_layer();
    p.circle_outline(48, 10, 6.5, 1.8, Fill(kInkWhite));
    p.line(48, 1.5, 48, 5.5, 1.6, Fill(kInkWhite));
    p.line(48, 14.5, 48, 18.5, 1.6, Fill(kInkWhite));
    p.line(39.5, 10, 43.5, 10, 1.6, Fill(kInkWhite));
    p.line(52.5, 10, 56.5, 10, 1.6, Fill(kInkWhite));
    p.circle(48, 10, 1.2, Fill(kInkWhite));
    p.circle(26, 10, 1.3, Fill(kInkWhite));
    p.circle(34, 10, 1.5, Fill(kInkWhite));
    p.pop_layer(Fx{}.outlined(ink(20, 20, 24, 200), 1.0));
  });
}

void paint_arrow(Assets& a) {
  // The turn arrow bobs up and down over twelve frames; origin at the middle of its box.
  make_sprite(a, "spr_arrow", 26, 40, 12, 13, 20, [](Painter& p, int frame) {
    const double bob = 3.5 * std::sin(frame / 12.0 * kTau);
    p.push_layer();
    p.polygon({{8, 6 + bob}, {18, 6 + bob}, {18, 20 + bob}, {24, 20 + bob}, {13, 33 + bob}, {2, 20 + bob},
               {8, 20 + bob}},
              Fill::vertical(6 + bob, 33 + bob, ink(255, 238, 140), ink(240, 150, 20)));
    p.set_mode(Mode::Atop);
    p.rect(8, 6 + bob, 3, 16, Fill(ink(255, 255, 255, 110)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.6).shadowed(0, 2, 1.5));
  });
}

void paint_question(Assets& a) {
  // A thought bubble with a question mark, well above the tank whose origin it is drawn at.
  make_sprite(a, "spr_question", 28, 64, 1, 14, 63, [](Painter& p, int) {
    p.push_layer();
    p.circle(14, 14, 11.5, Fill::radial(11, 10, 13, ink(255, 255, 255), ink(214, 222, 236)));
    p.circle(9, 29, 3, Fill(ink(236, 240, 248)));
    p.circle(6, 35, 1.8, Fill(ink(236, 240, 248)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.3));
    p.push_layer();
    Path q;
    q.move_to(9.5, 10).cubic_to(9.5, 4.5, 18.5, 4.5, 18.5, 10).cubic_to(18.5, 13.5, 14, 13.5, 14, 17.5);
    p.stroke(q, 3.2, Fill(ink(220, 60, 50)));
    p.circle(14, 21.8, 1.9, Fill(ink(220, 60, 50)));
    p.pop_layer();
  });
}

void paint_shell(Assets& a) {
  make_sprite(a, "spr_single_shot", 14, 8, 1, 7, 4, [](Painter& p, int) {
    p.push_layer();
    Path body;
    body.move_to(1.5, 2).line_to(8, 2).cubic_to(11, 2, 13, 3, 13, 4).cubic_to(13, 5, 11, 6, 8, 6).line_to(1.5, 6).close();
    p.fill(body, Fill::vertical(2, 6, ink(150, 156, 168), ink(40, 44, 54)));
    p.rect(2.5, 2, 1.6, 4, Fill(ink(200, 150, 60)));
    p.set_mode(Mode::Atop);
    p.rect(0, 2, 14, 1, Fill(ink(255, 255, 255, 150)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
  });
  // Marks a shell above the screen; origin at its base so both the raised and the turned
  // arrow stay inside the screen.
  make_sprite(a, "spr_up", 18, 18, 1, 9, 17, [](Painter& p, int) {
    p.push_layer();
    p.polygon({{9, 1}, {17, 10}, {12, 10}, {12, 17}, {6, 17}, {6, 10}, {1, 10}},
              Fill::vertical(1, 17, ink(255, 120, 96), ink(200, 40, 30)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.3));
  });
}

// One explosion frame at progress t (0..1) of radius R around (c, c): a white-hot core
// swelling into an orange fireball, then rolling dark smoke, sparks flying out.
void blast_frame(Painter& p, double c, double R, double t, std::uint32_t seed, bool pale) {
  const double grow = 1 - std::pow(1 - std::min(1.0, t * 1.6), 2);
  const double fade = t < 0.55 ? 1 : std::max(0.0, 1 - (t - 0.55) / 0.45);
  // Smoke puffs around the fire, darkening and drifting up as it burns out.
  for (int i = 0; i < 7; ++i) {
    const double ang = i * kTau / 7 + hash01(i, 3, seed) * 0.8;
    const double dist = R * (0.25 + 0.45 * grow);
    const double pr = R * (0.28 + 0.16 * hash01(i, 7, seed)) * (0.6 + 0.6 * grow);
    const double px = c + std::cos(ang) * dist, py = c - std::sin(ang) * dist - t * R * 0.25;
    const int g = pale ? 210 : static_cast<int>(120 - 70 * t);
    p.soft_disc(px, py, pr, ink(g, g - (pale ? 0 : 10), g - (pale ? 0 : 18), static_cast<int>(200 * fade)), 0.35);
  }
  // The fireball.
  const double fr = R * (0.35 + 0.55 * grow) * (1 - 0.55 * std::max(0.0, t - 0.45));
  const double heat = std::max(0.0, 1 - t * 1.25);
  if (heat > 0) {
    const Ink outer = pale ? ink(255, 255, 255, static_cast<int>(230 * heat)) : ink(235, 80, 20, static_cast<int>(230 * heat));
    const Ink mid = pale ? ink(255, 255, 255, static_cast<int>(250 * heat)) : ink(255, 170, 40, static_cast<int>(250 * heat));
    p.circle(c, c, fr, Fill::radial(c, c, fr, {{0, ink(255, 255, 235, static_cast<int>(255 * heat))}, {0.45, mid}, {1, outer}}));
  }
  // Sparks: short streaks thrown outwards.
  if (t < 0.7) {
    for (int i = 0; i < 9; ++i) {
      const double ang = hash01(i, 11, seed) * kTau;
      const double d0 = R * (0.3 + 0.9 * t), d1 = d0 + R * 0.18;
      p.line(c + std::cos(ang) * d0, c - std::sin(ang) * d0, c + std::cos(ang) * d1, c - std::sin(ang) * d1, 1.4,
             Fill(ink(255, 230, 150, static_cast<int>(255 * (1 - t / 0.7)))));
    }
  }
}

void paint_explosions(Assets& a) {
  struct Kind {
    const char* name;
    int size, frames;
    std::uint32_t seed;
    bool pale;  // painted light so a tint gives it its colour
  };
  const Kind kinds[] = {
      {"spr_explosion1", 44, 10, 11, false}, {"spr_explosion2", 52, 11, 23, false},
      {"spr_explosion4", 100, 14, 37, false}, {"spr_explosion10", 36, 8, 41, true},
      {"spr_explosion11", 44, 10, 53, false},
  };
  for (const Kind& k : kinds) {
    const double c = k.size / 2.0;
    SpriteBuilder(k.name, k.size, k.size, k.frames)
        .origin(c, c)
        .bbox(static_cast<int>(c * 0.5), static_cast<int>(c * 0.5), static_cast<int>(c * 1.5), static_cast<int>(c * 1.5))
        .paint([&](Painter& p, int f) { blast_frame(p, c, c - 2, f / static_cast<double>(k.frames - 1), k.seed, k.pale); })
        .add_to(a);
  }
}

void paint_hud(Assets& a) {
  // The plate that names the person on turn in a match of two, under the round panel; origin
  // at its top centre. The same dark glass as the panels, with a gold rim.
  make_sprite(a, "spr_turn_banner", 250, 54, 1, 125, 0, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(2, 2, 246, 48, 12, Fill::vertical(2, 50, ink(64, 84, 112, 235), ink(24, 34, 52, 235)));
    p.set_mode(Mode::Atop);
    p.rect(0, 2, 250, 3, Fill(ink(255, 255, 255, 70)));
    p.set_mode(Mode::Over);
    p.round_rect_outline(4, 4, 242, 44, 10, 1.5, Fill(ink(246, 190, 56, 200)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.4).shadowed(0, 2, 2, ink(0, 0, 0, 90)));
  });
  // The round panel: a dark glassy tab hanging from the top edge; origin at its top centre.
  make_sprite(a, "spr_turn", 128, 20, 1, 64, 0, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(1, -8, 126, 26, 8, Fill::vertical(0, 18, ink(64, 84, 112, 235), ink(24, 34, 52, 235)));
    p.set_mode(Mode::Atop);
    p.rect(0, 0, 128, 2, Fill(ink(255, 255, 255, 60)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.2).shadowed(0, 1.5, 1.5, ink(0, 0, 0, 80)));
  });
  // The wind's own tab beside the round panel, a shade lighter: the wind text on its top
  // line, the arrow under it. Origin at its top centre.
  make_sprite(a, "spr_wind_panel", 108, 38, 1, 54, 0, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(1, -8, 106, 45, 8, Fill::vertical(0, 37, ink(78, 102, 134, 225), ink(34, 48, 72, 225)));
    p.set_mode(Mode::Atop);
    p.rect(0, 0, 108, 2, Fill(ink(255, 255, 255, 60)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.2).shadowed(0, 1.5, 1.5, ink(0, 0, 0, 80)));
  });
  // Wind arrows, each under the half of the wind text on the side it blows to: frame 0
  // (blowing right, drawn at x 460) lies left of the origin, frame 1 (blowing left, drawn
  // at x 365) right of it, both on the row just under the text.
  make_sprite(a, "spr_wind", 76, 14, 2, 30, 0, [](Painter& p, int frame) {
    p.push_layer();
    if (frame == 1) {
      // The same arrow turned round and moved to 16..42 px right of the origin.
      p.scale(-1, 1);
      p.translate(-74, 0);
    }
    p.polygon({{2, 5}, {17, 5}, {17, 1.5}, {28, 7}, {17, 12.5}, {17, 9}, {2, 9}},
              Fill::linear(2, 0, 28, 0, ink(200, 236, 255), ink(90, 170, 240)));
    p.line(3, 4, 12, 4, 1, Fill(ink(255, 255, 255, 160)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.2));
  });
}

void paint_sky(Assets& a) {
  // Far hills in hazy blues and a soft sun; the sky gradient itself is drawn live. The hills
  // run 12 px past both sides of the screen (origin at screen x 0), for a shaken or rolled view.
  make_sprite(a, "spr_sky_far", 824, 360, 1, 12, 0, [](Painter& p, int) {
    p.translate(12, 0);
    p.soft_disc(640, 86, 90, ink(255, 250, 220, 120), 0.0);
    p.circle(640, 86, 26, Fill::radial(634, 80, 28, ink(255, 255, 240), ink(255, 236, 170)));
    auto ridge = [&](double base, double amp, double freq, std::uint32_t seed, Ink top, Ink bottom) {
      std::vector<Vec> pts{{-12, 360}};
      for (int x = -16; x <= 816; x += 8) {
        const double n = fbm(x * freq, 0.5, 4, seed);
        pts.push_back({static_cast<double>(x), base - amp * n});
      }
      pts.push_back({812, 360});
      p.polygon(pts, Fill::vertical(base - amp, 360, top, bottom));
    };
    ridge(290, 150, 0.004, 5, ink(150, 182, 214), ink(176, 204, 226));
    ridge(330, 120, 0.006, 9, ink(118, 156, 190), ink(150, 186, 210));
  });
  make_sprite(a, "spr_cloud", 150, 56, 3, 75, 28, [](Painter& p, int frame) {
    p.push_layer();
    const std::uint32_t seed = 70 + static_cast<std::uint32_t>(frame);
    for (int i = 0; i < 6; ++i) {
      const double cx = 28 + i * 19 + 6 * hash01(i, 1, seed);
      const double r = 13 + 10 * std::sin((i + 0.5) / 6 * 3.14159) + 4 * hash01(i, 2, seed);
      p.circle(cx, 40 - r * 0.55, r, Fill::vertical(10, 50, ink(255, 255, 255), ink(222, 232, 244)));
    }
    p.rect(24, 36, 102, 12, Fill(ink(228, 236, 246)));
    p.pop_layer(Fx{}.faded(0.95));
  });
}

}  // namespace

void paint_battle_sprites(Assets& a) {
  paint_tank(a);
  paint_tracks(a);
  paint_gun(a);
  paint_crosshair(a);
  paint_arrow(a);
  paint_question(a);
  paint_shell(a);
  paint_explosions(a);
  paint_hud(a);
  paint_sky(a);
}

}  // namespace korv::art
