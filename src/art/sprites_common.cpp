// Shared pieces any screen may use, painted in the house style:
//   spr_pixel           1 x 1 white, for tinted lines and boxes
//   spr_particle_disc   32 x 32 white disc with a crisp antialiased edge, origin centre
//   spr_particle_soft   64 x 64 white glow fading smoothly to nothing, origin centre
//   spr_spark           32 x 32 white four-pointed star with a soft halo, origin centre
//   spr_smoke_puff      64 x 64, 4 frames: lumpy light-grey puffs, origin centre
//   spr_shadow_round    64 x 24 soft black ellipse to set under things standing on the ground
//   spr_button_panel    160 x 48, 2 frames (up, pressed): a warm rounded button with a dark rim
//   spr_panel           240 x 160 dark translucent rounded panel for boxes of text
// The white ones are masks: draw them with a blend colour to tint them.
#include "art/art.h"
#include "art/painter.h"
#include "runtime/math.h"

namespace korv::art {

namespace {

void particles(Assets& a) {
  make_sprite(a, "spr_pixel", 1, 1, 1, 0, 0, [](Painter& p, int) { p.rect(0, 0, 1, 1, kInkWhite); });
  make_sprite(a, "spr_particle_disc", 32, 32, 1, 16, 16, [](Painter& p, int) { p.circle(16, 16, 15, kInkWhite); });
  make_sprite(a, "spr_particle_soft", 64, 64, 1, 32, 32, [](Painter& p, int) {
    p.circle(32, 32, 32,
             Fill::radial(32, 32, 32, {{0, kInkWhite}, {0.25, ink(255, 255, 255, 200)}, {0.6, ink(255, 255, 255, 60)},
                                       {1, ink(255, 255, 255, 0)}}));
  });
  make_sprite(a, "spr_spark", 32, 32, 1, 16, 16, [](Painter& p, int) {
    p.soft_disc(16, 16, 14, ink(255, 255, 255, 150));
    p.fill(Path::star(16, 16, 15, 2.5, 4, 90), kInkWhite);
    p.circle(16, 16, 3, kInkWhite);
  });
  SpriteBuilder("spr_smoke_puff", 64, 64, 4).origin_centre().paint([](Painter& p, int f) {
    // A few overlapping blobs, shaded darker towards the bottom, with a faint grain.
    std::uint32_t seed = 700 + f;
    p.push_layer();
    for (int i = 0; i < 6; ++i) {
      double ang = 60.0 * i + 37 * f;
      double dist = 7 + 6 * hash01(i, f, seed);
      double r = 11 + 6 * hash01(i, f + 9, seed);
      double cx = 32 + dist * dcos(ang), cy = 33 - dist * dsin(ang);
      p.circle(cx, cy, r, Fill::radial(cx - r * 0.3, cy - r * 0.4, r * 1.3, ink(246, 246, 246), ink(196, 198, 204)));
    }
    p.circle(32, 32, 13, Fill::radial(28, 27, 16, ink(250, 250, 250), ink(205, 206, 212)));
    p.grain(0.08, 5, seed);
    p.blur(2.5);
    p.pop_layer(Fx{}.faded(0.92));
  }).add_to(a);
  make_sprite(a, "spr_shadow_round", 64, 24, 1, 32, 12, [](Painter& p, int) {
    p.save();
    p.scale(1, 0.34);
    p.circle(32, 36, 31,
             Fill::radial(32, 36, 31, {{0, ink(0, 0, 0, 150)}, {0.5, ink(0, 0, 0, 100)}, {1, ink(0, 0, 0, 0)}}));
    p.restore();
  });
}

void panels(Assets& a) {
  // The pressed frame sits 2 px lower and darker, its shine gone.
  make_sprite(a, "spr_button_panel", 160, 48, 2, 0, 0, [](Painter& p, int f) {
    const Ink base = f ? ink(196, 138, 62) : ink(232, 170, 80);
    const double dy = f ? 2 : 0;
    p.push_layer();
    p.round_rect(3, 3 + dy, 154, 40, 10, Fill::shaded(3 + dy, 43 + dy, base, 0.22));
    p.set_mode(Mode::Atop);
    if (!f) p.round_rect(8, 6, 144, 14, 7, Fill::vertical(6, 20, ink(255, 255, 255, 110), ink(255, 255, 255, 10)));
    p.rect(0, 37 + dy, 160, 8, ink(120, 70, 20, 70));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 2));
    if (!f) {
      p.set_mode(Mode::Behind);
      p.round_rect(4, 6, 152, 40, 10, ink(0, 0, 0, 90));
    }
  });
  make_sprite(a, "spr_panel", 240, 160, 1, 0, 0, [](Painter& p, int) {
    p.push_layer();
    p.round_rect(3, 3, 234, 154, 14, Fill::vertical(3, 157, ink(52, 58, 74, 225), ink(28, 30, 42, 235)));
    p.round_rect_outline(7, 7, 226, 146, 11, 1.5, ink(255, 255, 255, 40));
    p.pop_layer(Fx{}.outlined(kInkOutline, 2));
  });
}

}  // namespace

void paint_common_sprites(Assets& a) {
  particles(a);
  panels(a);
}

}  // namespace korv::art
