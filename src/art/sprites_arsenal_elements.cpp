// The bodies of the element weapons: fire, napalm, rain, snow, lightning, acid, nuke and
// frog bombs, the supernova and its meteors, the volcano and its lava, the bouncing bombs
// and the grenade. Flying bombs point right (the way the rotated image turns them); bodies
// that rest on the ground have their origin at their foot.
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <cmath>
#include <functional>
#include <vector>

#include "art/art.h"
#include "art/painter.h"

namespace korv::art {
namespace {

constexpr double kTau = 6.283185307179586;

// Paints `fn` on a layer of its own and rims it in the house outline.
void outlined(Painter& p, const std::function<void()>& fn, double rim = 1.1) {
  p.push_layer();
  fn();
  p.pop_layer(Fx{}.outlined(kInkOutline, rim));
}

// A finned bomb in a w x h frame, nose to the right: a rounded body shaded top to bottom,
// two tail fins, an optional band behind the nose and a glint.
void finned_bomb(Painter& p, double w, double h, Ink body, Ink fins, Ink band, double band_at = 0.55) {
  const double cy = h / 2, r = h * 0.36;
  outlined(p, [&] {
    p.polygon({{1.5, cy - r * 1.25}, {w * 0.3, cy - r * 0.5}, {w * 0.3, cy + r * 0.5}, {1.5, cy + r * 1.25}},
              Fill::vertical(cy - r * 1.25, cy + r * 1.25, lighten(fins, 0.3), darken(fins, 0.3)));
    p.ellipse(w * 0.56, cy, w * 0.4, r, Fill::shaded(cy - r, cy + r, body, 0.35));
    p.set_mode(Mode::Atop);
    p.rect(w * band_at, 0, w * 0.08, h, Fill(band));
    p.set_mode(Mode::Over);
  });
  p.ellipse(w * 0.62, cy - r * 0.45, w * 0.16, r * 0.22, Fill(ink(255, 255, 255, 150)));
}

// A flame tongue standing on (cx, base), h high, leaning by `lean` px at the tip.
Path tongue(double cx, double base, double h, double w, double lean) {
  Path f;
  f.move_to(cx + lean, base - h)
      .cubic_to(cx + lean * 0.4 + w * 0.5, base - h * 0.55, cx + w * 1.05, base - h * 0.35, cx + w * 0.85,
                base - h * 0.1)
      .cubic_to(cx + w * 0.7, base + 0.3, cx - w * 0.7, base + 0.3, cx - w * 0.85, base - h * 0.1)
      .cubic_to(cx - w * 1.05, base - h * 0.35, cx + lean * 0.4 - w * 0.5, base - h * 0.55, cx + lean, base - h)
      .close();
  return f;
}

// --- fire ---

void paint_fire(Assets& a) {
  make_sprite(a, "spr_fire_bomb", 18, 12, 1, 9, 6, [](Painter& p, int) {
    finned_bomb(p, 18, 12, ink(214, 52, 30), ink(70, 62, 66), ink(255, 196, 60));
    p.soft_disc(16.2, 6, 2.6, ink(255, 230, 120, 230), 0.3);
  });
  // Drawn upright: a squat incendiary canister with a flame on its face.
  make_sprite(a, "spr_fire2_bomb", 16, 16, 1, 8, 8, [](Painter& p, int) {
    outlined(p, [&] {
      p.round_rect(5.5, 1, 5, 3, 1, Fill(ink(90, 86, 92)));
      p.circle(8, 9, 6.3, Fill::radial(6, 6.5, 8, ink(250, 110, 70), ink(140, 20, 16)));
    });
    p.fill(tongue(8, 12.5, 7, 2.6, 0.6), Fill::vertical(5.5, 12.5, ink(255, 240, 140), ink(255, 150, 30)));
    p.circle(5.6, 6.6, 1.3, Fill(ink(255, 255, 255, 150)));
  });
  // Napalm canister: long, olive, with orange warning bands.
  make_sprite(a, "spr_napalm_bomb", 22, 12, 1, 11, 6, [](Painter& p, int) {
    outlined(p, [&] {
      p.polygon({{1, 1.5}, {6.5, 4}, {6.5, 8}, {1, 10.5}},
                Fill::vertical(1.5, 10.5, ink(120, 116, 96), ink(60, 58, 46)));
      p.round_rect(4, 3, 15, 6, 3, Fill::shaded(3, 9, ink(118, 128, 62), 0.35));
      p.ellipse(18.5, 6, 3, 3, Fill::radial(17.8, 5, 3.6, ink(170, 176, 120), ink(80, 86, 40)));
      p.set_mode(Mode::Atop);
      p.rect(8, 0, 1.8, 12, Fill(ink(255, 150, 30)));
      p.rect(12, 0, 1.8, 12, Fill(ink(255, 150, 30)));
      p.set_mode(Mode::Over);
    });
    p.line(6, 4.2, 17, 4.2, 0.8, Fill(ink(255, 255, 255, 110)));
  });
  // Burning napalm: eight frames of tongues licking up from the ground; origin at the foot.
  make_sprite(a, "spr_flames", 20, 28, 8, 10, 26, [](Painter& p, int frame) {
    const double t = frame / 8.0 * kTau;
    const double h1 = 17 + 4 * std::sin(t), h2 = 12 + 3 * std::sin(t + 2.1), h3 = 11 + 3 * std::sin(t + 4.2);
    p.soft_disc(10, 22, 9, ink(255, 110, 20, 90), 0);
    p.push_layer();
    p.fill(tongue(6, 26, h2, 3.6, -1.5 * std::cos(t)),
           Fill::vertical(26 - h2, 26, ink(255, 170, 40), ink(210, 40, 10)));
    p.fill(tongue(14, 26, h3, 3.4, 1.5 * std::sin(t)),
           Fill::vertical(26 - h3, 26, ink(255, 170, 40), ink(210, 40, 10)));
    p.fill(tongue(10, 26, h1, 4.6, 1.8 * std::sin(t * 2)),
           Fill::vertical(26 - h1, 26, ink(255, 190, 60), ink(220, 50, 10)));
    p.fill(tongue(10, 26, h1 * 0.55, 2.6, std::sin(t * 2)),
           Fill::vertical(26 - h1 * 0.55, 26, ink(255, 255, 200), ink(255, 210, 80)));
    p.pop_layer(Fx{}.glowing(ink(255, 120, 20, 150), 2.5));
  });
  // Sparks, brightest and largest first.
  make_sprite(a, "spr_firespark", 8, 8, 5, 4, 4, [](Painter& p, int frame) {
    const double r = 3.2 - frame * 0.45;
    p.soft_disc(4, 4, r, ink(255, 120 - frame * 16, 20, 220), 0.3);
    p.circle(4, 4, r * 0.4, Fill(ink(255, 236 - frame * 20, 150)));
  });
}

// --- acid, nuke, frogs ---

void paint_acid_nuke_frogs(Assets& a) {
  // A glass flask of bubbling acid with a steel cap, nose to the right.
  make_sprite(a, "spr_acid_bomb", 18, 12, 1, 9, 6, [](Painter& p, int) {
    outlined(p, [&] {
      p.round_rect(1.5, 3.5, 4, 5, 1, Fill::vertical(3.5, 8.5, ink(190, 196, 206), ink(90, 96, 110)));
      p.round_rect(4.5, 4.5, 3.5, 3, 0.8, Fill(ink(120, 200, 160)));
      p.circle(11.5, 6, 5.2, Fill::radial(10, 4.5, 6.5, ink(180, 255, 140), ink(30, 150, 40)));
    });
    p.circle(12.5, 7, 1.1, Fill(ink(230, 255, 200, 200)));
    p.circle(10.2, 8, 0.8, Fill(ink(230, 255, 200, 180)));
    p.circle(13.6, 4.6, 0.7, Fill(ink(230, 255, 200, 180)));
    p.ellipse(10, 3.6, 2.2, 1, Fill(ink(255, 255, 255, 170)));
  });
  // A stubby yellow warhead with a black trefoil.
  make_sprite(a, "spr_small_nuke", 22, 14, 1, 11, 7, [](Painter& p, int) {
    finned_bomb(p, 22, 14, ink(250, 210, 40), ink(60, 60, 66), ink(40, 40, 44), 0.36);
    p.save();
    for (int i = 0; i < 3; ++i) p.fill(Path::pie(13.2, 7, 3.6, 30 + i * 120, 90 + i * 120), Fill(ink(30, 30, 34)));
    p.circle(13.2, 7, 1.5, Fill(ink(250, 210, 40)));
    p.circle(13.2, 7, 0.9, Fill(ink(30, 30, 34)));
    p.restore();
  });
  // A green bomb with a frog's eyes peering from its nose.
  make_sprite(a, "spr_frog_bomb", 18, 14, 1, 9, 7, [](Painter& p, int) {
    finned_bomb(p, 18, 14, ink(90, 190, 60), ink(60, 90, 50), ink(250, 220, 90), 0.4);
    for (double ey : {4.0, 10.0}) {
      p.push_layer();
      p.circle(14, ey, 2.2, Fill(ink(250, 250, 230)));
      p.pop_layer(Fx{}.outlined(kInkOutline, 0.9));
      p.circle(14.6, ey, 1.1, Fill(ink(20, 20, 24)));
    }
  });
  // A frog seen from above, nose to the right, so it can face any way it jumps; six
  // frames of a hop: hind legs tucked, kicking out straight, and drawn in again.
  make_sprite(a, "spr_frog", 20, 16, 6, 10, 8, [](Painter& p, int frame) {
    const double kick = std::sin(frame / 6.0 * kTau * 0.5);  // 0 tucked .. 1 stretched
    const Ink skin = ink(96, 196, 64), dark = ink(40, 110, 36);
    outlined(p, [&] {
      for (int side : {-1, 1}) {
        // Hind leg: thigh from the hip, then the foot, further back the more it kicks.
        const double hx = 7, hy = 8 + side * 2.6;
        const double kx = 4 - 3.5 * kick, ky = 8 + side * (5.5 - 2 * kick);
        p.line(hx, hy, kx, ky, 2.6, Fill(dark));
        p.line(kx, ky, kx - 2.5 * kick + 2.5 * (1 - kick), 8 + side * (6.5 - 3.5 * kick), 1.8, Fill(dark));
        // Front leg.
        p.line(12.5, 8 + side * 2.5, 14.5, 8 + side * 5, 1.6, Fill(dark));
      }
      p.ellipse(10, 8, 6.2, 4.6, Fill::radial(11, 6.5, 7, lighten(skin, 0.25), darken(skin, 0.2)));
      p.ellipse(15, 8, 2.8, 3.6, Fill::radial(15.5, 7, 4, lighten(skin, 0.25), darken(skin, 0.1)));
    });
    for (int side : {-1, 1}) {
      p.circle(15.2, 8 + side * 2.7, 1.5, Fill(ink(250, 240, 120)));
      p.circle(15.8, 8 + side * 2.7, 0.75, Fill(ink(16, 16, 20)));
    }
    p.circle(8, 7, 0.9, Fill(with_alpha(dark, 0.7)));
    p.circle(10.5, 9.5, 0.7, Fill(with_alpha(dark, 0.7)));
  });
  // The same frog sitting on the ground, seen from the side, facing right, its origin
  // between its feet: how a frog rests, whatever way it landed.
  make_sprite(a, "spr_frog_sit", 20, 16, 1, 10, 15, [](Painter& p, int) {
    const Ink skin = ink(96, 196, 64), dark = ink(40, 110, 36);
    outlined(p, [&] {
      // The folded hind leg: a haunch at the back, its long foot flat on the ground.
      p.ellipse(6.5, 10.5, 4.6, 3.6, Fill::radial(6, 9, 5, lighten(skin, 0.15), darken(skin, 0.25)));
      p.line(3, 14.4, 10, 14.4, 1.8, Fill(dark));
      // The body leaning up to the head, and the front leg straight down.
      p.polygon({{3, 12}, {6, 6.5}, {12, 4.5}, {16.5, 6}, {18.5, 8.5}, {16, 11}, {10, 13.2}},
                Fill::vertical(4.5, 13.2, lighten(skin, 0.25), darken(skin, 0.2)));
      p.line(14, 10.5, 15.2, 14.4, 1.6, Fill(dark));
      p.line(15.2, 14.4, 17.2, 14.4, 1.4, Fill(dark));
      // The eye bulging on top of the head.
      p.circle(14.2, 4.6, 2.4, Fill::radial(13.6, 4, 3, lighten(skin, 0.3), skin));
    });
    // A pale throat, the eye and the mouth.
    p.ellipse(15.5, 9.6, 2.4, 1.4, Fill(ink(214, 236, 150)));
    p.circle(14.6, 4.4, 1.35, Fill(ink(250, 240, 120)));
    p.circle(15.0, 4.4, 0.7, Fill(ink(16, 16, 20)));
    p.line(16, 8.2, 18.3, 8.4, 0.7, Fill(darken(skin, 0.5)));
    p.circle(8, 8, 0.8, Fill(with_alpha(dark, 0.7)));
    p.circle(10.5, 6.8, 0.7, Fill(with_alpha(dark, 0.7)));
  });
}

// --- ricochets ---

void paint_ricochets(Assets& a) {
  // A rubber ball painted pale, so the tint gives it its colour; a bright seam and a glint.
  make_sprite(a, "spr_bounce2bomb", 18, 18, 1, 9, 9, [](Painter& p, int) {
    outlined(p, [&] { p.circle(9, 9, 7.6, Fill::radial(6.5, 6, 10, ink(255, 255, 255), ink(150, 150, 150))); });
    Path seam;
    seam.move_to(2.5, 11).cubic_to(6, 6.5, 12, 6.5, 15.5, 11);
    p.stroke(seam, 1.4, Fill(ink(255, 255, 255, 220)));
    p.ellipse(6.4, 5.6, 2.2, 1.4, Fill(ink(255, 255, 255, 230)));
  });
  // A pineapple grenade with its lever and pin ring, upright at angle 0.
  make_sprite(a, "spr_grenade_bomb", 14, 18, 1, 7, 10, [](Painter& p, int) {
    outlined(p, [&] {
      p.round_rect(4.5, 1.5, 5, 3.5, 1, Fill::vertical(1.5, 5, ink(190, 190, 180), ink(110, 110, 104)));
      p.polygon({{9, 2}, {12.5, 3}, {11.5, 10}, {10.2, 10}, {10.8, 4}, {9, 3.6}}, Fill(ink(150, 150, 142)));
      p.ellipse(7, 11, 5.2, 6, Fill::radial(5.2, 8.5, 8, ink(150, 168, 90), ink(54, 70, 30)));
    });
    p.circle_outline(3.5, 3.2, 1.7, 0.8, Fill(ink(230, 210, 120)));
    p.set_mode(Mode::Atop);
    for (int i = 0; i < 3; ++i) p.line(2, 8.5 + i * 2.6, 12, 8.5 + i * 2.6, 0.7, Fill(ink(30, 40, 16, 170)));
    p.line(5.3, 5, 5.3, 17, 0.7, Fill(ink(30, 40, 16, 170)));
    p.line(8.7, 5, 8.7, 17, 0.7, Fill(ink(30, 40, 16, 170)));
    p.set_mode(Mode::Over);
    p.ellipse(5.3, 8.6, 1.6, 1.2, Fill(ink(255, 255, 255, 120)));
  });
  // Six jagged shards of its casing.
  make_sprite(a, "spr_grenade", 8, 8, 6, 4, 4, [](Painter& p, int frame) {
    outlined(
        p,
        [&] {
          std::vector<Vec> pts;
          const int n = 4 + frame % 3;
          for (int i = 0; i < n; ++i) {
            const double ang = i * kTau / n + frame * 0.7;
            const double r = 2.2 + 1.3 * hash01(i, frame, 77);
            pts.push_back({4 + std::cos(ang) * r, 4 - std::sin(ang) * r});
          }
          p.polygon(pts, Fill::radial(3, 3, 4, ink(140, 156, 90), ink(60, 70, 36)));
        },
        0.9);
    p.circle(4, 4, 0.9, Fill(ink(255, 190, 80, 200)));
  });
}

// --- rain, snow, lightning ---

void paint_weather(Assets& a) {
  make_sprite(a, "spr_rain_bomb", 18, 12, 1, 9, 6,
              [](Painter& p, int) { finned_bomb(p, 18, 12, ink(60, 120, 230), ink(60, 70, 90), ink(200, 230, 255)); });
  // A falling drop, upright: round at the bottom, pointed at the top.
  make_sprite(a, "spr_raindrop", 8, 12, 1, 4, 10, [](Painter& p, int) {
    outlined(
        p,
        [&] {
          Path d;
          d.move_to(4, 0.8)
              .cubic_to(4.8, 3.5, 7, 5.5, 7, 7.8)
              .arc(4, 7.8, 3, 3, 0, -180)
              .cubic_to(1, 5.5, 3.2, 3.5, 4, 0.8)
              .close();
          p.fill(d, Fill::vertical(0.8, 11, ink(190, 225, 255), ink(40, 110, 230)));
        },
        0.9);
    p.ellipse(3, 7.5, 0.9, 1.6, Fill(ink(255, 255, 255, 200)));
  });
  make_sprite(a, "spr_snow_bomb", 18, 12, 1, 9, 6, [](Painter& p, int) {
    finned_bomb(p, 18, 12, ink(236, 244, 255), ink(120, 150, 190), ink(120, 180, 240));
    for (int i = 0; i < 3; ++i) {
      const double ang = i * kTau / 6;
      p.line(11 - std::cos(ang) * 2.6, 6 + std::sin(ang) * 2.6, 11 + std::cos(ang) * 2.6, 6 - std::sin(ang) * 2.6, 0.8,
             Fill(ink(90, 150, 220)));
    }
  });
  // Two snowballs: a round one and a lumpy one.
  make_sprite(a, "spr_snowball", 12, 12, 2, 6, 6, [](Painter& p, int frame) {
    outlined(
        p,
        [&] {
          const Fill snow = Fill::radial(4.5, 4.2, 7, ink(255, 255, 255), ink(196, 214, 236));
          if (frame == 0) {
            p.circle(6, 6, 4.6, snow);
          } else {
            p.circle(5.4, 6.4, 4, snow);
            p.circle(7.4, 5, 3, snow);
          }
        },
        0.9);
    p.circle(4.4, 4.3, 1, Fill(ink(255, 255, 255)));
  });
  // A storm-grey bomb with a yellow bolt along its flank.
  make_sprite(a, "spr_lightning_bomb", 18, 12, 1, 9, 6, [](Painter& p, int) {
    finned_bomb(p, 18, 12, ink(84, 80, 130), ink(50, 50, 62), ink(84, 80, 130));
    p.polygon({{6.5, 4.4}, {10.5, 3.2}, {9.6, 5.7}, {14.5, 5.2}, {8.6, 8.8}, {9.4, 6.6}, {5.8, 7.2}},
              Fill::vertical(3, 9, ink(255, 250, 170), ink(250, 200, 40)));
  });
}

// --- supernova and volcano ---

void paint_supernova_volcano(Assets& a) {
  // A hot white core in a spiked golden shell.
  make_sprite(a, "spr_supernova", 18, 18, 1, 9, 9, [](Painter& p, int) {
    p.soft_disc(9, 9, 8.5, ink(255, 200, 60, 150), 0.2);
    outlined(
        p,
        [&] {
          p.fill(Path::star(9, 9, 7.4, 4.2, 8, 0), Fill::radial(9, 9, 7.4, ink(255, 240, 150), ink(230, 120, 20)));
        },
        0.9);
    p.circle(9, 9, 2.8, Fill::radial(8.4, 8.4, 3, ink(255, 255, 255), ink(255, 230, 140)));
  });
  // A rock with glowing cracks, nose to the right, streaming fire behind.
  make_sprite(a, "spr_meteor", 24, 16, 1, 16, 8, [](Painter& p, int) {
    Path tail;
    tail.move_to(1, 8).cubic_to(6, 3.5, 11, 3, 14, 3.5).line_to(14, 12.5).cubic_to(11, 13, 6, 12.5, 1, 8).close();
    p.fill(tail, Fill::linear(1, 0, 14, 0, ink(255, 80, 0, 0), ink(255, 180, 60, 220)));
    outlined(p, [&] {
      p.polygon({{11, 5}, {15, 2.2}, {20, 2.8}, {22.8, 6.5}, {22, 11.5}, {17, 13.8}, {12, 12}, {10.5, 8.5}},
                Fill::radial(17.5, 6, 9, ink(150, 120, 100), ink(70, 52, 44)));
    });
    p.set_mode(Mode::Atop);
    p.line(13, 7, 17, 9, 0.9, Fill(ink(255, 170, 40)));
    p.line(17, 9, 20.5, 6, 0.9, Fill(ink(255, 170, 40)));
    p.line(17, 9, 18, 12.5, 0.9, Fill(ink(255, 170, 40)));
    p.set_mode(Mode::Over);
  });
  make_sprite(a, "spr_volcano_bomb", 18, 12, 1, 9, 6, [](Painter& p, int) {
    finned_bomb(p, 18, 12, ink(150, 60, 40), ink(60, 50, 48), ink(255, 140, 30));
    p.circle(13.5, 5, 0.9, Fill(ink(255, 200, 60)));
    p.circle(11, 7.6, 0.7, Fill(ink(255, 200, 60)));
  });
  // The volcano: a small cone with a crater; frame 1 glows while it sprays. Origin at the
  // crater, 2 px under the rim.
  make_sprite(a, "spr_volcano", 40, 24, 2, 20, 6, [](Painter& p, int frame) {
    if (frame == 1) p.soft_disc(20, 6, 12, ink(255, 150, 40, 170), 0.2);
    outlined(p, [&] {
      p.polygon({{1, 23}, {14, 5}, {26, 5}, {39, 23}}, Fill::vertical(4, 23, ink(120, 96, 80), ink(62, 48, 42)));
      p.ellipse(20, 5.5, 6.2, 2, Fill(frame ? ink(255, 210, 90) : ink(140, 50, 20)));
    });
    p.set_mode(Mode::Atop);
    p.polygon({{14, 5}, {17, 5}, {6, 23}, {1, 23}}, Fill(ink(255, 255, 255, 40)));
    if (frame == 1)
      for (double lx : {17.0, 22.5}) p.line(lx, 6, lx + (lx < 20 ? -3 : 3), 14, 1.4, Fill(ink(255, 150, 30, 220)));
    p.set_mode(Mode::Over);
  });
  // A lava blob cooling in 30 steps: white-yellow and glowing, then orange, then a dark
  // red crust with a few embers.
  make_sprite(a, "spr_lava", 16, 16, 30, 8, 8, [](Painter& p, int frame) {
    const double t = frame / 29.0;
    const Ink hot = mix(ink(255, 255, 200), ink(255, 120, 10), std::min(1.0, t * 1.4));
    const Ink rim = mix(ink(255, 90, 0), ink(100, 20, 10), t);
    if (t < 0.8) p.soft_disc(8, 8, 7.8, with_alpha(ink(255, 110, 10), 0.95 * (1 - t / 0.8)), 0.25);
    p.push_layer();
    p.circle(8, 8, 4.4 - 0.8 * t, Fill::radial(7, 7, 5, t < 0.85 ? hot : mix(hot, rim, 0.6), rim));
    p.pop_layer(Fx{}.outlined(mix(ink(200, 60, 0), kInkOutline, t), 0.8));
    if (t > 0.5)
      for (int i = 0; i < 3; ++i)
        p.circle(6.5 + 1.6 * i, 7 + (i % 2) * 2, 0.6, Fill(ink(255, 170, 40, static_cast<int>(255 * (1.2 - t)))));
  });
}

}  // namespace

void paint_element_sprites(Assets& a) {
  paint_weather(a);
  paint_supernova_volcano(a);
  paint_ricochets(a);
  paint_fire(a);
  paint_acid_nuke_frogs(a);
}

}  // namespace korv::art
