// The weapon icons: 34 x 34 pictures, one per weapon, each drawn from the few shapes the
// weapons share (shells, bombs, clouds, flames, bursts) so that a family reads as one
// while every weapon in it stays distinct. Frames 3, 5, 7 and 25 hold spare pictures of
// the plain shapes (twin shell, heavy shell, bare bomb, bare roller).
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <cmath>
#include <functional>
#include <vector>

#include "art/painter.h"
#include "art/weapon_icons.h"

namespace korv::art {
namespace {

// Each picture is a list of Painter calls in which later strokes cover earlier ones, so the order
// inside a frame is its depth order. The shape helpers group their solid parts through part(),
// which gives the whole group one outline; shine, glow and fine detail are mostly painted straight
// onto the frame afterwards and so stay unrimmed. icons() gathers one closure per weapon, and
// paint_weapon_icons passes them to make_sprite, which asks for a frame by its index. Coordinates
// are pixels with y growing downwards, while angles are degrees turning counter-clockwise, so a
// sine is subtracted from y.
constexpr double kPi = 3.14159265358979323846;
// The pictures use literal coordinates laid out for this size, so changing it resizes the frame
// without scaling what is drawn in it.
constexpr int kSize = 34;

const Ink kSteel = ink(150, 156, 170);
const Ink kBrass = ink(226, 184, 76);
const Ink kBombBlack = ink(58, 60, 72);

double rad(double deg) { return deg * kPi / 180; }

// Paints `fn` on a layer of its own and rims it in the house outline.
void part(Painter& p, const std::function<void()>& fn, double rim = 1.3) {
  // The outline is applied to the finished layer, so shapes overlapping inside `fn` share one rim
  // with no lines between them. `fn` runs before this returns, which lets callers capture their
  // locals by reference.
  p.push_layer();
  fn();
  p.pop_layer(Fx{}.outlined(kInkOutline, rim));
}

// A shell of length `len` centred on (cx, cy), nose pointing along `deg`.
void shell(Painter& p, double cx, double cy, double len, double deg, Ink nose = kSteel) {
  // Shells shorter than 14 px take a thinner rim, so the outline does not swamp them: the five
  // shot's 10 px shells get 1.0, the single shot's 24 px shell 1.3.
  part(p, [&] {
    p.save();
    // Everything below is laid out as if the shell pointed right; the rotation about its centre
    // then aims it. The save and restore keep that turn from reaching later shapes.
    p.rotate(deg, cx, cy);
    // All proportions follow from `len`: at 24 centred on x = 17, the shell is 10.08 px thick and
    // runs from x0 = 5 to the nose at 29.
    double w = len * 0.42, x0 = cx - len / 2;
    p.round_rect(x0, cy - w / 2, len * 0.55, w, w * 0.2, Fill::vertical(cy - w / 2, cy + w / 2, lighten(kBrass, 0.3),
                                                                         darken(kBrass, 0.35)));
    // The nose starts at 0.5 of the length while the brass case ends at 0.55, so it covers the
    // case's rounded front corners and leaves no gap at the joint.
    Path tip;
    tip.move_to(x0 + len * 0.5, cy - w / 2)
        .cubic_to(x0 + len * 0.8, cy - w / 2, x0 + len, cy - w * 0.1, x0 + len, cy)
        .cubic_to(x0 + len, cy + w * 0.1, x0 + len * 0.8, cy + w / 2, x0 + len * 0.5, cy + w / 2)
        .close();
    p.fill(tip, Fill::vertical(cy - w / 2, cy + w / 2, lighten(nose, 0.4), darken(nose, 0.3)));
    p.restore();
  }, len < 14 ? 1.0 : 1.3);
}

// A round bomb with a highlight and, when `fuse`, a lit fuse on top right.
void bomb(Painter& p, double cx, double cy, double r, Ink body, bool fuse = true) {
  part(p, [&] {
    // The gradient's centre sits up and to the left of the ball's, on the same side as the
    // highlight dot painted later, so both suggest one light.
    p.circle(cx, cy, r, Fill::radial(cx - r * 0.35, cy - r * 0.4, r * 1.5, lighten(body, 0.45), darken(body, 0.35)));
    if (fuse) {
      p.round_rect(cx + r * 0.35, cy - r * 1.05, r * 0.45, r * 0.4, 1, Fill(darken(kSteel, 0.2)));
      Path f;
      // The cord starts on the cap's top edge and ends at (1.25r, -1.45r) from the centre. The
      // glow below repeats that end point, so the two must be changed together.
      f.move_to(cx + r * 0.6, cy - r * 1.05).quad_to(cx + r * 0.9, cy - r * 1.6, cx + r * 1.25, cy - r * 1.45);
      p.stroke(f, 1.3, Fill(ink(120, 90, 60)));
    }
  });
  // Painted after the layer is closed, so neither the shine nor the spark gets a dark rim.
  p.circle(cx - r * 0.38, cy - r * 0.42, r * 0.22, Fill(ink(255, 255, 255, 170)));
  if (fuse) p.soft_disc(cx + r * 1.25, cy - r * 1.45, 3.5, ink(255, 220, 90), 0.3);
}

void cloud(Painter& p, double cx, double cy, double w, Ink c) {
  part(p, [&] {
    // One fill serves all four shapes, and its gradient is fixed to the cloud rather than to each
    // puff, so the shading runs on unbroken where they overlap.
    Fill f = Fill::vertical(cy - w * 0.45, cy + w * 0.25, lighten(c, 0.35), darken(c, 0.2));
    p.circle(cx - w * 0.25, cy, w * 0.22, f);
    p.circle(cx + 0.02 * w, cy - w * 0.12, w * 0.28, f);
    p.circle(cx + w * 0.28, cy + 0.02 * w, w * 0.2, f);
    // The bar fills the gaps between the puffs and gives the cloud a nearly flat underside.
    p.round_rect(cx - w * 0.45, cy - w * 0.02, w * 0.9, w * 0.22, w * 0.11, f);
  });
}

// A flame rising from (cx, base) to `h` px high.
void flame(Painter& p, double cx, double base, double h, Ink outer, Ink inner) {
  // Builds the flame's outline at scale `s`, always standing on `base`, so the inner tongue at
  // 0.55 shares its foot with the outer one. With h = 26 they rise 26 and 14.3 px.
  auto tongue = [&](double s) {
    double hh = h * s, ww = h * 0.36 * s;
    Path f;
    // The two sides use different control points near the top, which bends the tip instead of
    // leaving a symmetric leaf.
    f.move_to(cx, base - hh)
        .cubic_to(cx + ww * 0.5, base - hh * 0.6, cx + ww * 1.1, base - hh * 0.45, cx + ww * 0.9, base - hh * 0.15)
        .cubic_to(cx + ww * 0.8, base, cx - ww * 0.8, base, cx - ww * 0.9, base - hh * 0.15)
        .cubic_to(cx - ww * 1.1, base - hh * 0.45, cx - ww * 0.2, base - hh * 0.55, cx, base - hh)
        .close();
    return f;
  };
  part(p, [&] { p.fill(tongue(1), Fill::vertical(base - h, base, lighten(outer, 0.2), darken(outer, 0.2))); });
  p.fill(tongue(0.55), Fill::vertical(base - h * 0.55, base, inner, lighten(inner, 0.5)));
}

// A burst of `n` rays around (cx, cy).
void burst(Painter& p, double cx, double cy, double r_out, double r_in, int n, Ink c, double rot = 90) {
  part(p, [&] {
    p.fill(Path::star(cx, cy, r_out, r_in, n, rot), Fill::radial(cx, cy, r_out, lighten(c, 0.7), c));
  });
}

void spark(Painter& p, double x, double y, double r, Ink c) {
  // The glow goes down first so that the bright core stays crisp on top; with no part() around
  // them, sparks carry no outline.
  p.soft_disc(x, y, r * 1.8, with_alpha(c, 0.6), 0.2);
  p.circle(x, y, r * 0.6, Fill(lighten(c, 0.6)));
}

void drop(Painter& p, double x, double y, double s, Ink c) {
  part(p, [&] {
    Path d;
    // The point is at y - s and the round bottom reaches y + 0.9s. The arc must start at the
    // right, where the first curve ends, and sweep by a negative angle to pass underneath; a
    // positive one would cut across the drop.
    d.move_to(x, y - s).cubic_to(x + s * 0.2, y - s * 0.4, x + s * 0.6, y, x + s * 0.55, y + s * 0.35)
        .arc(x, y + s * 0.35, s * 0.55, s * 0.55, 0, -180)
        .cubic_to(x - s * 0.6, y, x - s * 0.2, y - s * 0.4, x, y - s)
        .close();
    p.fill(d, Fill::vertical(y - s, y + s, lighten(c, 0.4), c));
  }, 1.0);
}

void snowflake(Painter& p, double x, double y, double r) {
  part(p, [&] {
    // Each line crosses the full diameter, so three of them, at 90, 150 and 210 degrees, make six
    // arms.
    for (int i = 0; i < 3; ++i) {
      double a = rad(90 + i * 60);
      p.line(x - std::cos(a) * r, y + std::sin(a) * r, x + std::cos(a) * r, y - std::sin(a) * r, 1.6, Fill(kInkWhite));
    }
  }, 0.9);
}

void bolt(Painter& p, double x, double y, double s) {
  part(p, [&] {
    // (x, y) is near the top edge, not the centre, and the lower tip lies 15 * s below it: with s
    // = 1.1 from y = 15 it ends at 31.5, still inside the frame.
    p.polygon({{x + 2 * s, y}, {x - 3 * s, y + 8 * s}, {x + 0.5 * s, y + 8 * s}, {x - 2 * s, y + 15 * s},
               {x + 5 * s, y + 5.5 * s}, {x + 1.2 * s, y + 5.5 * s}, {x + 4 * s, y}},
              Fill::vertical(y, y + 15 * s, ink(255, 250, 170), ink(250, 190, 30)));
  }, 1.1);
}

// A split: a shell whose path forks into `n` small arrows.
void splitter(Painter& p, int n, Ink nose) {
  shell(p, 9, 25, 13, 45, nose);
  // The step narrows as `n` grows so that the fan around 45 degrees stays within a quarter turn:
  // two heads point at 25 and 65, three at 15, 45 and 75, five at 1, 23, 45, 67 and 89.
  double spread = n == 2 ? 40 : (n == 3 ? 30 : 22);
  for (int i = 0; i < n; ++i) {
    // Subtracting (n - 1) / 2.0 centres the fan; the division must stay in floating point, or an
    // even count would lean to one side.
    double a = 45 + (i - (n - 1) / 2.0) * spread;
    double x = 16 + std::cos(rad(a)) * 12, y = 17 - std::sin(rad(a)) * 12;
    // Each trail is drawn before its head so that the shell covers the line's end.
    p.line(15, 18, x, y, 1.6, Fill(ink(255, 255, 255, 200)));
    shell(p, x, y, 8, a, nose);
  }
}

void wheel(Painter& p, double cx, double cy, double r) {
  part(p, [&] {
    p.circle(cx, cy, r, Fill::radial(cx - 2, cy - 2, r * 1.4, ink(110, 110, 120), ink(30, 30, 36)));
    p.circle(cx, cy, r * 0.5, Fill::radial(cx - 1, cy - 1, r * 0.6, ink(230, 230, 236), ink(140, 140, 152)));
  });
  for (int i = 0; i < 4; ++i) {
    // The four studs sit on the diagonals at a quarter of the radius, inside the hub, which
    // reaches half of it.
    double a = rad(45 + i * 90);
    p.circle(cx + std::cos(a) * r * 0.25, cy - std::sin(a) * r * 0.25, 1.2, Fill(ink(70, 70, 80)));
  }
}

void big_arrow(Painter& p, double cx, double cy, bool up, Ink c) {
  part(p, [&] {
    // Flipping the sign mirrors the arrow about cy. The tip is 8 px from cy and the tail 7, so an
    // up arrow at cy = 15 spans y 7 to 22.
    double s = up ? -1 : 1;
    p.polygon({{cx, cy + s * 8}, {cx + 6, cy + s * 1}, {cx + 2.5, cy + s * 1}, {cx + 2.5, cy - s * 7},
               {cx - 2.5, cy - s * 7}, {cx - 2.5, cy + s * 1}, {cx - 6, cy + s * 1}},
              Fill(c));
  }, 1.1);
}

void missile(Painter& p, double cx, double cy, double len, double deg, Ink body, bool exhaust) {
  part(p, [&] {
    p.save();
    p.rotate(deg, cx, cy);
    double w = len * 0.26, x0 = cx - len / 2;
    // The body ends at 0.78 of the length and the nose cone begins at 0.76, a small overlap that
    // hides the seam.
    p.round_rect(x0, cy - w / 2, len * 0.78, w, w * 0.3,
                 Fill::vertical(cy - w / 2, cy + w / 2, lighten(body, 0.35), darken(body, 0.3)));
    p.polygon({{x0 + len * 0.76, cy - w / 2}, {x0 + len, cy}, {x0 + len * 0.76, cy + w / 2}}, Fill(kSteel));
    p.polygon({{x0, cy - w / 2}, {x0 - len * 0.08, cy - w * 1.3}, {x0 + len * 0.22, cy - w / 2}}, Fill(darken(body, 0.2)));
    p.polygon({{x0, cy + w / 2}, {x0 - len * 0.08, cy + w * 1.3}, {x0 + len * 0.22, cy + w / 2}}, Fill(darken(body, 0.2)));
    p.restore();
  });
  if (exhaust) {
    // The rotation has been restored by now, so the point behind the tail is worked out by hand:
    // 0.62 of the length back from the centre, where the tail is at 0.5. For len 26 at 45 degrees
    // around (18, 16) that is about (6.6, 27.4).
    double bx = cx - std::cos(rad(deg)) * len * 0.62, by = cy + std::sin(rad(deg)) * len * 0.62;
    p.soft_disc(bx, by, 5, ink(255, 170, 40, 230), 0.3);
    p.soft_disc(bx, by, 2.5, ink(255, 250, 200), 0.5);
  }
}

void bounce_arc(Painter& p, std::vector<Vec> pts) {
  p.polyline(pts, 1.6, Fill(ink(255, 255, 255, 210)));
}

using Icon = std::function<void(Painter&)>;

// Frame order is the selector's: frame i of the sheet is icons()[i].
std::vector<Icon> icons() {
  // The list's length is also the sheet's frame count, so removing an entry, even a spare, or
  // inserting one shifts the number of every later weapon.
  return {
      // 0 single shot
      [](Painter& p) { shell(p, 17, 17, 24, 45); },
      // 1 tree shot: three shells fanning out
      [](Painter& p) {
        shell(p, 10, 16, 13, 80);
        shell(p, 24, 16, 13, 100);
        shell(p, 17, 20, 15, 90);
      },
      // 2 five shot
      [](Painter& p) {
        for (int i = 0; i < 5; ++i) {
          // The headings run 40, 65, 90, 115, 140, symmetric about straight up, and each shell
          // sits 8 px out from (17, 22) along its own heading.
          double a = 40 + i * 25;
          shell(p, 17 + std::cos(rad(a)) * 8, 22 - std::sin(rad(a)) * 8, 10, a);
        }
      },
      // 3 spare: twin shell
      [](Painter& p) {
        shell(p, 13, 19, 18, 60);
        shell(p, 21, 16, 18, 60);
      },
      // 4 small nuke
      [](Painter& p) {
        bomb(p, 16, 19, 12, ink(238, 206, 40), false);
        // Three black 60 degree wedges start 120 degrees apart, leaving equal yellow gaps. The
        // yellow disc then hides the point where they meet, and the black dot goes on last.
        for (int i = 0; i < 3; ++i) p.fill(Path::pie(16, 19, 8, 60 + i * 120, 120 + i * 120), Fill(kBombBlack));
        p.circle(16, 19, 3.2, Fill(ink(238, 206, 40)));
        p.circle(16, 19, 2, Fill(kBombBlack));
      },
      // 5 spare: heavy shell
      [](Painter& p) { shell(p, 17, 17, 28, 45, ink(110, 116, 130)); },
      // 6 cluster bomb: a bomb shedding bomblets
      [](Painter& p) {
        bomb(p, 13, 14, 9, ink(90, 110, 150));
        bomb(p, 24, 25, 4, ink(90, 110, 150), false);
        bomb(p, 14, 28, 3.5, ink(90, 110, 150), false);
        bomb(p, 28, 15, 3.5, ink(90, 110, 150), false);
      },
      // 7 spare: bare bomb
      [](Painter& p) { bomb(p, 15, 19, 11, kBombBlack); },
      // 8 color bomb: rainbow ball
      [](Painter& p) {
        // bomb() takes a single body colour, so the ball is built here from six 60 degree wedges.
        // Sharing one layer puts the rim around the ball and not around each wedge.
        part(p, [&] {
          const Ink bands[] = {ink(230, 50, 50), ink(250, 150, 30), ink(250, 230, 50), ink(70, 190, 70),
                               ink(50, 120, 230), ink(150, 70, 200)};
          for (int i = 0; i < 6; ++i) p.fill(Path::pie(16, 19, 12, i * 60, i * 60 + 60), Fill(bands[i]));
        });
        p.circle(12, 15, 3, Fill(ink(255, 255, 255, 170)));
        p.line(22, 9, 25, 5, 1.5, Fill(ink(120, 90, 60)));
        p.soft_disc(25.5, 4.5, 3.5, ink(255, 220, 90), 0.3);
      },
      // 9 grenade
      [](Painter& p) {
        part(p, [&] {
          p.ellipse(16, 20, 10, 12, Fill::radial(12, 15, 16, ink(150, 190, 90), ink(60, 90, 40)));
          p.round_rect(12, 5, 8, 5, 1.5, Fill(kSteel));
        });
        // The bands lie 5 px above, on and below the middle of the ellipse; at the outer two it is
        // about 9.1 px wide each way, so lines from 7 to 25 just stay inside.
        for (int i = 0; i < 3; ++i) p.line(7, 15 + i * 5, 25, 15 + i * 5, 1, Fill(ink(40, 60, 30, 160)));
        p.line(16, 9, 16, 31, 1, Fill(ink(40, 60, 30, 160)));
        p.circle_outline(24, 8, 3.5, 1.4, Fill(ink(200, 200, 210)));
      },
      // 10 firework bomb: a rocket among stars
      [](Painter& p) {
        missile(p, 15, 20, 20, 60, ink(220, 60, 120), true);
        spark(p, 27, 6, 2.4, ink(255, 220, 80));
        spark(p, 29, 16, 2, ink(120, 220, 255));
        spark(p, 20, 4, 1.8, ink(255, 120, 200));
      },
      // 11 fountain and flare: a cone spraying sparks
      [](Painter& p) {
        // Seven jets from 60 to 120 degrees start at the cone's mouth; the cone is painted after
        // them and covers their roots.
        for (int i = 0; i < 7; ++i) {
          double a = rad(60 + i * 10);
          p.line(17, 20, 17 + std::cos(a) * 14, 20 - std::sin(a) * 14, 1.4, Fill(ink(255, 220, 120, 200)));
          spark(p, 17 + std::cos(a) * 14, 20 - std::sin(a) * 14, 1.4, ink(255, 200, 60));
        }
        part(p, [&] {
          p.polygon({{11, 31}, {23, 31}, {19, 20}, {15, 20}}, Fill::vertical(20, 31, ink(240, 80, 60), ink(160, 30, 30)));
        });
      },
      // 12 supernova
      [](Painter& p) {
        p.soft_disc(17, 17, 16, ink(120, 180, 255, 200), 0.1);
        burst(p, 17, 17, 15, 5, 8, ink(150, 200, 255));
        p.circle(17, 17, 4, Fill(kInkWhite));
      },
      // 13 fire bomb
      [](Painter& p) { flame(p, 17, 31, 26, ink(240, 110, 30), ink(255, 230, 120)); },
      // 14 rain bomb
      [](Painter& p) {
        cloud(p, 17, 13, 28, ink(150, 160, 180));
        drop(p, 10, 26, 3.5, ink(70, 140, 240));
        drop(p, 18, 29, 3.5, ink(70, 140, 240));
        drop(p, 26, 25, 3.5, ink(70, 140, 240));
      },
      // 15 snow bomb
      [](Painter& p) {
        cloud(p, 17, 12, 28, ink(190, 205, 225));
        snowflake(p, 10, 26, 4);
        snowflake(p, 20, 28, 4);
        snowflake(p, 27, 22, 3.2);
      },
      // 16 lightning
      [](Painter& p) {
        cloud(p, 17, 11, 28, ink(100, 104, 124));
        // The bolt comes after the cloud and starts at y = 15, above the cloud's lower edge at
        // about 17, so it seems to come out of it.
        bolt(p, 15, 15, 1.1);
      },
      // 17 splitter bomb: splits in two
      [](Painter& p) { splitter(p, 2, ink(120, 200, 120)); },
      // 18 splitter tree: in three
      [](Painter& p) { splitter(p, 3, ink(70, 170, 90)); },
      // 19 super splitter: in five
      [](Painter& p) { splitter(p, 5, ink(230, 110, 40)); },
      // 20 mirv: a missile carrying three heads
      [](Painter& p) {
        missile(p, 15, 21, 24, 45, ink(120, 130, 150), false);
        // abs(i - 1) gives 1, 0, 1, so the heads sit at y 11.5, 8 and 11.5 with the middle one
        // foremost, painted over the missile's nose.
        for (int i = 0; i < 3; ++i) shell(p, 24 + i * 3.5 - 3.5, 8 + std::abs(i - 1) * 3.5, 7, 45, ink(230, 80, 60));
      },
      // 21 mirv missile
      [](Painter& p) { missile(p, 18, 16, 26, 45, ink(210, 50, 40), true); },
      // 22 machine gun: a burst of bullets
      [](Painter& p) {
        for (int i = 0; i < 4; ++i) {
          // x rises by as much as y falls, which places the bullets along the 45 degree line they
          // point in.
          double cx = 7 + i * 6.5, cy = 26 - i * 6.5;
          p.line(cx - 6, cy + 2, cx - 2, cy - 2, 1, Fill(ink(255, 255, 255, 150)));
          shell(p, cx, cy, 9, 45);
        }
      },
      // 23 roller up
      [](Painter& p) {
        wheel(p, 13, 21, 10);
        big_arrow(p, 27, 15, true, ink(90, 210, 90));
      },
      // 24 roller down
      [](Painter& p) {
        wheel(p, 13, 21, 10);
        big_arrow(p, 27, 17, false, ink(240, 120, 50));
      },
      // 25 spare: bare roller
      [](Painter& p) { wheel(p, 17, 17, 13); },
      // 26 fire bomb II: twin blue flames
      [](Painter& p) {
        flame(p, 12, 31, 20, ink(60, 120, 240), ink(200, 230, 255));
        // The taller flame is painted second and stands in front where the two overlap.
        flame(p, 22, 31, 26, ink(70, 150, 250), ink(220, 240, 255));
      },
      // 27 acid bomb: a dripping flask
      [](Painter& p) {
        part(p, [&] {
          p.polygon({{13, 5}, {21, 5}, {21, 12}, {28, 26}, {26, 30}, {8, 30}, {6, 26}, {13, 12}},
                    Fill(ink(220, 236, 230, 230)));
        });
        // The acid is inset from the glass, by 1 px at its surface on y = 20, so a pale wall shows
        // around it.
        p.polygon({{10, 20}, {24, 20}, {27, 26}, {25.5, 28.5}, {8.5, 28.5}, {7, 26}},
                  Fill::vertical(20, 29, ink(170, 250, 60), ink(70, 170, 20)));
        p.circle(13, 24, 1.4, Fill(ink(230, 255, 180)));
        p.circle(19, 26, 1, Fill(ink(230, 255, 180)));
        drop(p, 29, 31, 2.6, ink(120, 230, 40));
      },
      // 28 bounce bomb: a ball and its hops
      [](Painter& p) {
        bounce_arc(p, {{3, 30}, {6, 18}, {10, 14}, {13, 18}, {15, 26}});
        bomb(p, 23, 22, 8, ink(240, 120, 40), false);
        p.line(3, 31.5, 31, 31.5, 1.5, Fill(ink(255, 255, 255, 150)));
      },
      // 29 crazy bounce: a wild zigzag
      [](Painter& p) {
        bounce_arc(p, {{3, 28}, {8, 8}, {13, 26}, {18, 10}, {22, 22}});
        bomb(p, 25, 22, 7, ink(200, 60, 200), false);
      },
      // 30 bounce gun: three balls hopping
      [](Painter& p) {
        bounce_arc(p, {{2, 20}, {6, 10}, {10, 20}});
        bomb(p, 10, 24, 5, ink(60, 160, 220), false);
        bomb(p, 20, 16, 5, ink(60, 160, 220), false);
        bomb(p, 28, 26, 5, ink(60, 160, 220), false);
      },
      // 31 cluster: a bunch of bomblets
      [](Painter& p) {
        const double pts[][2] = {{12, 12}, {22, 12}, {17, 20}, {9, 22}, {25, 22}, {17, 29}};
        // Neighbours overlap a little, and each bomblet has its own layer and rim, which keeps
        // them readable as separate balls.
        for (auto& q : pts) bomb(p, q[0], q[1], 5.2, ink(110, 116, 130), false);
      },
      // 32 napalm bomb: a barrel in flames
      [](Painter& p) {
        // The flame's foot is at y = 16 and the barrel's top at 14, so painting the barrel
        // afterwards hides the foot and the fire rises from behind the lid.
        flame(p, 17, 16, 16, ink(240, 90, 20), ink(255, 220, 90));
        part(p, [&] {
          p.round_rect(9, 14, 16, 18, 3, Fill::linear(9, 0, 25, 0, ink(200, 60, 40), ink(110, 30, 20)));
        });
        p.line(9.5, 19, 24.5, 19, 1.2, Fill(ink(60, 20, 14)));
        p.line(9.5, 27, 24.5, 27, 1.2, Fill(ink(60, 20, 14)));
      },
      // 33 volcano bomb
      [](Painter& p) {
        spark(p, 12, 6, 2.2, ink(255, 140, 40));
        spark(p, 22, 4, 2, ink(255, 190, 60));
        spark(p, 17, 2.5, 1.8, ink(255, 120, 30));
        part(p, [&] {
          p.polygon({{2, 32}, {12, 13}, {22, 13}, {32, 32}}, Fill::vertical(13, 32, ink(150, 100, 70), ink(80, 50, 36)));
        });
        p.polygon({{12.5, 13.5}, {21.5, 13.5}, {20, 20}, {17, 17}, {14, 22}}, Fill(ink(255, 110, 20)));
      },
      // 34 frog bomb
      [](Painter& p) {
        // The eye bulges share the body's layer so that one outline runs around the whole head;
        // the whites, pupils and mouth follow on top without rims.
        part(p, [&] {
          p.ellipse(17, 22, 14, 10, Fill::radial(14, 18, 18, ink(140, 220, 90), ink(50, 130, 40)));
          p.circle(10, 12, 5, Fill(ink(120, 200, 80)));
          p.circle(24, 12, 5, Fill(ink(120, 200, 80)));
        });
        p.circle(10, 12, 3, Fill(kInkWhite));
        p.circle(24, 12, 3, Fill(kInkWhite));
        p.circle(10.6, 12.3, 1.5, Fill(kInkBlack));
        p.circle(24.6, 12.3, 1.5, Fill(kInkBlack));
        Path smile;
        // From 200 to 340 degrees the arc passes through 270, the bottom of the ellipse, which
        // makes the mouth curve upwards at its ends.
        smile.arc(17, 20, 8, 5, 200, 340);
        p.stroke(smile, 1.4, Fill(ink(30, 70, 20)));
      },
  };
}

}  // namespace

void paint_weapon_icons(Assets& a) {
  // The callback below borrows this local list by reference, so it may run only until this
  // function returns. Its index is not checked; taking the frame count from the same list keeps
  // the two in step.
  const std::vector<Icon> pictures = icons();
  make_sprite(a, "spr_weapons", kSize, kSize, static_cast<int>(pictures.size()), 0, 0,
              [&pictures](Painter& p, int frame) { pictures[static_cast<std::size_t>(frame)](p); });
}

}  // namespace korv::art
