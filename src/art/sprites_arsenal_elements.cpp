// The bodies of the element weapons: fire, napalm, rain, snow, lightning, acid, nuke and
// frog bombs, the supernova and its meteors, the volcano and its lava, the bouncing bombs
// and the grenade. Flying bombs point right (the way the rotated image turns them); bodies
// that rest on the ground have their origin at their foot.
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
      .cubic_to(cx + lean * 0.4 + w * 0.5, base - h * 0.55, cx + w * 1.05, base - h * 0.35, cx + w * 0.85, base - h * 0.1)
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
      p.polygon({{1, 1.5}, {6.5, 4}, {6.5, 8}, {1, 10.5}}, Fill::vertical(1.5, 10.5, ink(120, 116, 96), ink(60, 58, 46)));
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
    p.fill(tongue(6, 26, h2, 3.6, -1.5 * std::cos(t)), Fill::vertical(26 - h2, 26, ink(255, 170, 40), ink(210, 40, 10)));
    p.fill(tongue(14, 26, h3, 3.4, 1.5 * std::sin(t)), Fill::vertical(26 - h3, 26, ink(255, 170, 40), ink(210, 40, 10)));
    p.fill(tongue(10, 26, h1, 4.6, 1.8 * std::sin(t * 2)), Fill::vertical(26 - h1, 26, ink(255, 190, 60), ink(220, 50, 10)));
    p.fill(tongue(10, 26, h1 * 0.55, 2.6, std::sin(t * 2)), Fill::vertical(26 - h1 * 0.55, 26, ink(255, 255, 200), ink(255, 210, 80)));
    p.pop_layer(Fx{}.glowing(ink(255, 120, 20, 150), 2.5));
  });
  // Sparks, brightest and largest first.
  make_sprite(a, "spr_firespark", 8, 8, 5, 4, 4, [](Painter& p, int frame) {
    const double r = 3.2 - frame * 0.45;
    p.soft_disc(4, 4, r, ink(255, 120 - frame * 16, 20, 220), 0.3);
    p.circle(4, 4, r * 0.4, Fill(ink(255, 236 - frame * 20, 150)));
  });
}

}  // namespace

void paint_element_sprites(Assets& a) { paint_fire(a); }

}  // namespace korv::art
