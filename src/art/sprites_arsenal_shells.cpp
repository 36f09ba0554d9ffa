// The bodies of the volley, splitter, cluster, roller and bouncing weapons and their trail
// puffs. Bodies that fly turned to their motion point right (angle 0) with their origin at
// the centre; bodies drawn upright in a tint (the Super Splitter's stages, the firework
// spark) are painted in pale tones so the tint gives them their colour.
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <cmath>
#include <vector>

#include "art/art.h"
#include "art/painter.h"

namespace korv::art {
namespace {

constexpr double kTau = 6.283185307179586;

// A shell pointing right: a rounded nose, a straight body, a flat base, painted in `base`
// with soft shading, a coloured band near the base and a glint along the top.
void shell_body(Painter& p, double w, double h, Ink base, Ink band, int bands = 1) {
  const double top = (p.height() - h) / 2, bottom = top + h, left = (p.width() - w) / 2 + 0.5;
  const double right = left + w - 1, nose = right - h * 0.9;
  p.push_layer();
  Path body;
  body.move_to(left, top).line_to(nose, top).cubic_to(right - h * 0.2, top, right, top + h * 0.3, right, top + h / 2);
  body.cubic_to(right, bottom - h * 0.3, right - h * 0.2, bottom, nose, bottom).line_to(left, bottom).close();
  p.fill(body, Fill::shaded(top, bottom, base, 0.35));
  p.set_mode(Mode::Atop);
  for (int i = 0; i < bands; ++i) p.rect(left + 1.2 + i * 2.4, top, 1.4, h, Fill(band));
  p.rect(left, top, w, h * 0.28, Fill(ink(255, 255, 255, 120)));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
}

// A round bomb with a short fuse cap on its right, shaded from the top left.
void round_bomb(Painter& p, double cx, double cy, double r, Ink base) {
  p.push_layer();
  p.rect(cx + r * 0.55, cy - r * 0.35, r * 0.6, r * 0.7, Fill::vertical(cy - r * 0.35, cy + r * 0.35, ink(150, 150, 156), ink(60, 62, 70)));
  p.circle(cx, cy, r, Fill::radial(cx - r * 0.35, cy - r * 0.4, r * 1.5, lighten(base, 0.45), darken(base, 0.45)));
  p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
  p.soft_disc(cx - r * 0.35, cy - r * 0.4, r * 0.45, ink(255, 255, 255, 200), 0.2);
}

// A glossy ball without a cap: for bomblets, drops and balls that bounce.
void ball(Painter& p, double cx, double cy, double r, Ink base, double outline = 1.0) {
  p.push_layer();
  p.circle(cx, cy, r, Fill::radial(cx - r * 0.3, cy - r * 0.35, r * 1.4, lighten(base, 0.5), darken(base, 0.35)));
  if (outline > 0) p.pop_layer(Fx{}.outlined(kInkOutline, outline));
  else p.pop_layer();
  p.soft_disc(cx - r * 0.3, cy - r * 0.35, r * 0.45, ink(255, 255, 255, 210), 0.25);
}

void paint_volley_bodies(Assets& a) {
  make_sprite(a, "spr_tree_shot", 16, 10, 1, 8, 5, [](Painter& p, int) {
    shell_body(p, 14, 5.5, ink(120, 150, 96), ink(236, 200, 80), 2);
  });
  make_sprite(a, "spr_five_shot", 18, 10, 1, 9, 5, [](Painter& p, int) {
    shell_body(p, 16, 6, ink(112, 128, 170), ink(250, 214, 90), 3);
  });
  // A flare canister: a red tube with a burning white-gold tip.
  make_sprite(a, "spr_flare_bomb", 20, 12, 1, 10, 6, [](Painter& p, int) {
    p.soft_disc(15.5, 6, 5, ink(255, 220, 120, 170), 0.1);
    shell_body(p, 14, 6, ink(214, 64, 48), ink(255, 240, 210), 1);
    p.soft_disc(15.2, 6, 2.2, ink(255, 255, 230), 0.4);
  });
  // The Mirv: a dark missile with swept fins and a red warhead.
  make_sprite(a, "spr_bomb_mirv", 22, 12, 1, 11, 6, [](Painter& p, int) {
    p.push_layer();
    p.polygon({{2, 1}, {7, 4.5}, {7, 7.5}, {2, 11}, {4, 6}}, Fill::vertical(1, 11, ink(150, 40, 36), ink(70, 16, 16)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    shell_body(p, 17, 5.5, ink(84, 88, 100), ink(220, 60, 40), 1);
    p.push_layer();
    Path tip;
    tip.move_to(15, 3.25).cubic_to(18, 3.25, 20, 4.5, 20.2, 6).cubic_to(20, 7.5, 18, 8.75, 15, 8.75).close();
    p.fill(tip, Fill::shaded(3, 9, ink(214, 54, 40), 0.3));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
  });
}

void paint_cluster_bodies(Assets& a) {
  // Cluster: a red casing whose bomblets show as bumps along it.
  make_sprite(a, "spr_cluster_bomb", 18, 14, 1, 9, 7, [](Painter& p, int) {
    shell_body(p, 15, 8, ink(196, 52, 44), ink(60, 40, 40), 1);
    for (int i = 0; i < 3; ++i) ball(p, 6.5 + i * 3, 7, 1.3, ink(255, 200, 90), 0);
  });
  // Cluster Bomb: a fat banded bomb with a tail fin.
  make_sprite(a, "spr_cluster2_bomb", 20, 16, 1, 10, 8, [](Painter& p, int) {
    p.push_layer();
    p.polygon({{1.5, 3}, {6, 6.5}, {6, 9.5}, {1.5, 13}}, Fill::vertical(3, 13, ink(120, 120, 128), ink(50, 50, 58)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    p.push_layer();
    p.ellipse(11, 8, 7.5, 5.5, Fill::radial(9, 5.5, 9, ink(240, 110, 90), ink(120, 20, 20)));
    p.set_mode(Mode::Atop);
    p.rect(8, 0, 1.6, 16, Fill(ink(250, 210, 80)));
    p.rect(12.5, 0, 1.6, 16, Fill(ink(250, 210, 80)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    p.soft_disc(9, 5.5, 2.6, ink(255, 255, 255, 180), 0.2);
  });
  make_sprite(a, "spr_object164", 10, 10, 1, 5, 5, [](Painter& p, int) { round_bomb(p, 4.6, 5, 3, ink(220, 60, 44)); });
}

void paint_splitter_bodies(Assets& a) {
  // Splitter Bomb: a blue bomb with the seam it splits along.
  auto seamed = [](Painter& p, double cx, double cy, double rx, double ry, Ink base, int seams) {
    p.push_layer();
    p.ellipse(cx, cy, rx, ry, Fill::radial(cx - rx * 0.3, cy - ry * 0.4, rx * 1.4, lighten(base, 0.45), darken(base, 0.4)));
    p.set_mode(Mode::Atop);
    for (int i = 0; i < seams; ++i) {
      const double sx = cx + (seams == 1 ? 0 : (i - 0.5) * rx * 0.7);
      p.line(sx, cy - ry, sx, cy + ry, 1.0, Fill(ink(230, 240, 255, 230)));
    }
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    p.soft_disc(cx - rx * 0.35, cy - ry * 0.4, ry * 0.5, ink(255, 255, 255, 200), 0.2);
  };
  make_sprite(a, "spr_splitter_bomb", 16, 12, 1, 8, 6, [=](Painter& p, int) { seamed(p, 8, 6, 6, 4.5, ink(60, 110, 230), 1); });
  make_sprite(a, "spr_splitter2_bomb", 18, 14, 1, 9, 7, [=](Painter& p, int) { seamed(p, 9, 7, 7.2, 5.2, ink(40, 80, 200), 2); });
  make_sprite(a, "spr_splitter", 10, 10, 1, 5, 5, [](Painter& p, int) { ball(p, 5, 5, 3.2, ink(80, 140, 255)); });
  // Super Splitter stages: pale orbs with a ring about them, tinted blue in play; each
  // stage smaller than the one before.
  struct Orb {
    const char* name;
    int size;
    double r;
  };
  for (const Orb& o : {Orb{"spr_super_splitter", 18, 5.2}, Orb{"spr_spp", 14, 3.8}, Orb{"spr_splt", 10, 2.6}}) {
    const double c = o.size / 2.0;
    make_sprite(a, o.name, o.size, o.size, 1, c, c, [=](Painter& p, int) {
      p.soft_disc(c, c, o.r * 1.7, ink(255, 255, 255, 110), 0.1);
      ball(p, c, c, o.r, ink(230, 236, 255));
      p.ellipse_outline(c, c, o.r * 1.55, o.r * 0.5, 1.0, Fill(ink(255, 255, 255, 220)));
    });
  }
}

void paint_burst_bodies(Assets& a) {
  // Fountain: a teal bomb marked with a rising drop.
  make_sprite(a, "spr_fountain_bomb", 18, 14, 1, 9, 7, [](Painter& p, int) {
    round_bomb(p, 8, 7, 5.5, ink(30, 140, 160));
    p.push_layer();
    Path drop;
    drop.move_to(8, 3.6).cubic_to(9.6, 5.6, 10.4, 7, 10.2, 8).cubic_to(10, 9.4, 6, 9.4, 5.8, 8).cubic_to(5.6, 7, 6.4, 5.6, 8, 3.6).close();
    p.fill(drop, Fill::vertical(3.6, 9.4, ink(255, 255, 255), ink(170, 230, 255)));
    p.pop_layer(Fx{}.outlined(ink(10, 70, 90), 0.8));
  });
  make_sprite(a, "spr_fountain", 9, 9, 1, 4.5, 4.5, [](Painter& p, int) { ball(p, 4.5, 4.5, 2.8, ink(70, 150, 255)); });
  // Firework Bomb: a striped rocket casing with a gold cone.
  make_sprite(a, "spr_firework_bomb", 20, 12, 1, 10, 6, [](Painter& p, int) {
    p.push_layer();
    p.rect(2, 3, 12, 6, Fill::shaded(3, 9, ink(230, 60, 60), 0.3));
    p.set_mode(Mode::Atop);
    for (int i = 0; i < 3; ++i) p.polygon({{3.0 + i * 4, 3}, {5.0 + i * 4, 3}, {3.5 + i * 4, 9}, {1.5 + i * 4, 9}}, Fill(ink(255, 236, 120)));
    p.set_mode(Mode::Over);
    p.polygon({{14, 2.5}, {19, 6}, {14, 9.5}}, Fill::vertical(2.5, 9.5, ink(255, 220, 100), ink(200, 140, 30)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
  });
  // The spark: white, so its tint colours it; a bright core in a soft glow.
  make_sprite(a, "spr_firework", 10, 10, 1, 5, 5, [](Painter& p, int) {
    p.soft_disc(5, 5, 5, ink(255, 255, 255, 150), 0.1);
    p.soft_disc(5, 5, 2.4, ink(255, 255, 255), 0.5);
  });
  // Color Bomb: a ball of rainbow segments.
  make_sprite(a, "spr_color_bomb", 18, 16, 1, 9, 8, [](Painter& p, int) {
    p.push_layer();
    const Ink seg[] = {ink(240, 60, 60), ink(250, 200, 50), ink(70, 200, 90), ink(60, 200, 240), ink(90, 90, 240), ink(220, 80, 220)};
    for (int i = 0; i < 6; ++i) p.fill(Path::pie(9, 8, 6.5, i * 60.0, (i + 1) * 60.0), Fill(seg[i]));
    p.set_mode(Mode::Atop);
    p.circle(9, 8, 6.5, Fill::radial(7, 6, 8, ink(255, 255, 255, 40), ink(0, 0, 0, 110)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    p.soft_disc(6.8, 5.6, 2.4, ink(255, 255, 255, 220), 0.25);
  });
  // The bomblets, one frame per colour, in the colours of their blasts.
  SpriteBuilder("spr_colorbomb", 9, 9, 10).origin(4.5, 4.5).paint([](Painter& p, int f) {
    const Ink tints[] = {ink(255, 0, 0),   ink(255, 255, 0), ink(0, 128, 0),   ink(0, 255, 255),  ink(0, 0, 255),
                         ink(255, 0, 255), ink(128, 0, 0),   ink(255, 255, 64), ink(189, 164, 0), ink(255, 128, 255)};
    ball(p, 4.5, 4.5, 2.9, tints[f]);
  }).add_to(a);
}

void paint_roller_bouncer_bodies(Assets& a) {
  // Rollers: a steel wheel with a coloured hub and an arrow saying which way it rolls.
  auto wheel = [](Painter& p, Ink hub, bool up) {
    p.push_layer();
    p.circle(8, 8, 6.8, Fill::radial(6.5, 6, 8.5, ink(200, 204, 214), ink(64, 68, 80)));
    p.circle_outline(8, 8, 5.2, 0.8, Fill(ink(40, 42, 50, 200)));
    for (int i = 0; i < 8; ++i) {
      const double t = i * kTau / 8;
      p.circle(8 + std::cos(t) * 6, 8 - std::sin(t) * 6, 0.7, Fill(ink(40, 42, 50)));
    }
    p.circle(8, 8, 4.2, Fill::radial(7, 6.8, 5, lighten(hub, 0.35), darken(hub, 0.35)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    // A chevron on the hub saying which way it rolls.
    const double s = up ? 1 : -1;
    p.push_layer();
    p.polyline({{5.6, 8 + s * 1.4}, {8, 8 - s * 1.2}, {10.4, 8 + s * 1.4}}, 1.6, Fill(ink(255, 255, 255)));
    p.pop_layer(Fx{}.outlined(ink(20, 30, 20, 160), 0.6));
  };
  make_sprite(a, "spr_roller_up", 16, 16, 1, 8, 8, [=](Painter& p, int) { wheel(p, ink(70, 190, 80), true); });
  make_sprite(a, "spr_roller_down", 16, 16, 1, 8, 8, [=](Painter& p, int) { wheel(p, ink(230, 130, 40), false); });
  // Bounce Bomb: a rubbery purple ball with a pale band.
  make_sprite(a, "spr_bouncy_bomb", 14, 14, 1, 7, 7, [](Painter& p, int) {
    p.push_layer();
    p.circle(7, 7, 5.5, Fill::radial(5.5, 5, 7.5, ink(200, 130, 255), ink(80, 30, 140)));
    p.set_mode(Mode::Atop);
    p.rect(0, 6.2, 14, 1.6, Fill(ink(250, 230, 255, 200)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    p.soft_disc(5.2, 4.8, 2.2, ink(255, 255, 255, 220), 0.25);
  });
  // Bounce Gun: a spiked orange ball with a stubby barrel.
  make_sprite(a, "spr_crazy_bouncy", 18, 18, 1, 9, 9, [](Painter& p, int) {
    p.push_layer();
    p.fill(Path::star(9, 9, 7.8, 5.4, 8, 90), Fill::radial(7.5, 7, 9, ink(255, 190, 80), ink(170, 70, 10)));
    p.rect(12, 7.6, 5, 2.8, Fill::vertical(7.6, 10.4, ink(140, 144, 152), ink(50, 52, 60)));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.0));
    p.soft_disc(7, 6.5, 2.4, ink(255, 255, 255, 210), 0.25);
  });
  // The Bounce Gun's bullet: a hot yellow slug in a glow.
  make_sprite(a, "spr_shooter", 10, 10, 1, 5, 5, [](Painter& p, int) {
    p.soft_disc(5, 5, 4.8, ink(255, 200, 60, 150), 0.1);
    p.soft_disc(5, 5, 2.2, ink(255, 255, 210), 0.6);
  });
}

void paint_puffs(Assets& a) {
  // The Mirv's smoke: a small lumpy wisp, faint at heart, so a stream of them reads as a
  // trail of smoke and not as a wall.
  make_sprite(a, "spr_mirv_smoke", 20, 20, 1, 10, 10, [](Painter& p, int) {
    p.soft_disc(10, 10, 9, ink(255, 255, 255, 120), 0.0);
    for (int i = 0; i < 4; ++i) {
      const double t = i * kTau / 4 + 0.6;
      p.soft_disc(10 + std::cos(t) * 3.5, 10 - std::sin(t) * 3.5, 5, ink(255, 255, 255, 70), 0.0);
    }
  });

  // trailball: a white glow (its tint and additive drawing give the colour).
  make_sprite(a, "spr_trailball", 16, 16, 1, 8, 8, [](Painter& p, int) {
    p.soft_disc(8, 8, 7.5, ink(255, 255, 255, 200), 0.05);
    p.soft_disc(8, 8, 3.2, ink(255, 255, 255), 0.3);
  });
  // trailes: a small pale-blue four-pointed glint.
  make_sprite(a, "spr_trailes", 12, 12, 1, 6, 6, [](Painter& p, int) {
    p.soft_disc(6, 6, 5, ink(150, 190, 255, 120), 0.1);
    p.fill(Path::star(6, 6, 5.5, 1.3, 4, 90), Fill::radial(6, 6, 5.5, ink(255, 255, 255), ink(160, 200, 255, 160)));
  });
}

}  // namespace

void paint_shell_sprites(Assets& a) {
  paint_volley_bodies(a);
  paint_cluster_bodies(a);
  paint_splitter_bodies(a);
  paint_burst_bodies(a);
  paint_roller_bouncer_bodies(a);
  paint_puffs(a);
}

}  // namespace korv::art
