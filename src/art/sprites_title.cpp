// The title screen's chrome letters and dusk backdrop, and the credits' fade bands.
// The letters are thick rounded strokes with a metal gradient, a bright streak along each
// stroke and a dark rim; the title tints them silver as it draws them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/painter.h"
#include "runtime/portable_math.h"

namespace korv::art {
namespace {

// --- the title font -------------------------------------------------------------------

constexpr const char* kTitleChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ:;,.";
constexpr int kGlyphW = 64, kGlyphH = 76;
constexpr double kUnit = 8;    // px per unit of the 6-unit-tall letter grid
constexpr double kStroke = 9;  // stroke width in px
constexpr double kPad = 6;     // from the frame's top-left to the grid's (0, 0) stroke edge

// A path on the letter grid: x right, y down, capitals 6 units tall.
struct Shape {
  std::vector<Path> strokes;  // drawn as strokes of kStroke
  std::vector<Vec> dots;      // drawn as round dots
};

Path poly(std::initializer_list<Vec> pts) { return Path::polyline(std::vector<Vec>(pts)); }

// An elliptic arc on the grid from angle a0 to a1 (degrees, counter-clockwise as seen).
Path arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  Path p;
  double r0 = a0 * 3.14159265358979323846 / 180;
  p.move_to(cx + rx * korv::cos(r0), cy - ry * korv::sin(r0));
  p.arc(cx, cy, rx, ry, a0, a1);
  return p;
}

Shape shape(char c) {
  switch (c) {
    case 'A': return {{poly({{0, 6}, {2.1, 0}, {4.2, 6}}), poly({{0.8, 4}, {3.4, 4}})}, {}};
    case 'B': {
      Path p;
      p.move_to(0, 6).line_to(0, 0).line_to(2.3, 0).arc(2.3, 1.5, 1.4, 1.5, 90, -90).line_to(0, 3);
      Path q;
      q.move_to(0, 3).line_to(2.4, 3).arc(2.4, 4.5, 1.6, 1.5, 90, -90).line_to(0, 6);
      return {{p, q}, {}};
    }
    case 'C': return {{arc(2.2, 3, 2.2, 3, 48, 312)}, {}};
    case 'D': {
      Path p;
      p.move_to(0, 6).line_to(0, 0).line_to(1.6, 0).arc(1.6, 3, 2.6, 3, 90, -90).close();
      return {{p}, {}};
    }
    case 'E': return {{poly({{4, 0}, {0, 0}, {0, 6}, {4, 6}}), poly({{0, 3}, {3, 3}})}, {}};
    case 'F': return {{poly({{4, 0}, {0, 0}, {0, 6}}), poly({{0, 3}, {3, 3}})}, {}};
    case 'G': {
      Path p = arc(2.2, 3, 2.2, 3, 48, 360);
      p.line_to(2.6, 3);
      return {{p}, {}};
    }
    case 'H': return {{poly({{0, 0}, {0, 6}}), poly({{4, 0}, {4, 6}}), poly({{0, 3}, {4, 3}})}, {}};
    // Serifs give the narrow letter some body, so the evenly spaced row reads as one word.
    case 'I': return {{poly({{1.2, 0}, {1.2, 6}}), poly({{0, 0}, {2.4, 0}}), poly({{0, 6}, {2.4, 6}})}, {}};
    case 'J': {
      Path p;
      p.move_to(3, 0).line_to(3, 4.5).arc(1.5, 4.5, 1.5, 1.5, 0, -180);
      return {{p}, {}};
    }
    case 'K': return {{poly({{0, 0}, {0, 6}}), poly({{4, 0}, {0.2, 3.6}}), poly({{1.5, 2.4}, {4, 6}})}, {}};
    case 'L': return {{poly({{0, 0}, {0, 6}, {3.7, 6}})}, {}};
    case 'M': return {{poly({{0, 6}, {0, 0}, {2.6, 4}, {5.2, 0}, {5.2, 6}})}, {}};
    case 'N': return {{poly({{0, 6}, {0, 0}, {4, 6}, {4, 0}})}, {}};
    case 'O': return {{Path::ellipse(2.3, 3, 2.3, 3)}, {}};
    case 'P': {
      Path p;
      p.move_to(0, 6).line_to(0, 0).line_to(2.4, 0).arc(2.4, 1.7, 1.6, 1.7, 90, -90).line_to(0, 3.4);
      return {{p}, {}};
    }
    case 'Q': return {{Path::ellipse(2.3, 3, 2.3, 3), poly({{2.9, 4.3}, {4.7, 6.3}})}, {}};
    case 'R': {
      Path p;
      p.move_to(0, 6).line_to(0, 0).line_to(2.4, 0).arc(2.4, 1.7, 1.6, 1.7, 90, -90).line_to(0, 3.4);
      return {{p, poly({{2.1, 3.4}, {4, 6}})}, {}};
    }
    case 'S': {
      Path p = arc(2, 1.5, 1.9, 1.5, 25, 270);
      p.arc(2, 4.5, 2, 1.5, 90, -155);
      return {{p}, {}};
    }
    case 'T': return {{poly({{0, 0}, {4.4, 0}}), poly({{2.2, 0}, {2.2, 6}})}, {}};
    case 'U': {
      Path p;
      p.move_to(0, 0).line_to(0, 4).arc(2, 4, 2, 2, 180, 360).line_to(4, 0);
      return {{p}, {}};
    }
    case 'V': return {{poly({{0, 0}, {2.2, 6}, {4.4, 0}})}, {}};
    case 'W': return {{poly({{0, 0}, {1.3, 6}, {2.8, 1.8}, {4.3, 6}, {5.6, 0}})}, {}};
    case 'X': return {{poly({{0, 0}, {4, 6}}), poly({{4, 0}, {0, 6}})}, {}};
    case 'Y': return {{poly({{0, 0}, {2.2, 3}, {4.4, 0}}), poly({{2.2, 3}, {2.2, 6}})}, {}};
    case 'Z': return {{poly({{0, 0}, {4, 0}, {0, 6}, {4, 6}})}, {}};
    case ':': return {{}, {{0, 2}, {0, 5.6}}};
    case ';': return {{poly({{0.15, 5.7}, {-0.5, 7.1}})}, {{0, 2}, {0.15, 5.6}}};
    case ',': return {{poly({{0.15, 5.7}, {-0.5, 7.1}})}, {{0.15, 5.6}}};
    case '.': return {{}, {{0, 5.6}}};
    default: return {};
  }
}

// Grid to frame pixels.
Path to_frame(const Path& grid) {
  Path out;
  const double o = kPad + kStroke / 2;
  for (const Path::Contour& c : grid.contours) {
    Path::Contour d;
    d.closed = c.closed;
    for (Vec v : c.pts) d.pts.push_back({o + v.x * kUnit, o + v.y * kUnit});
    out.contours.push_back(std::move(d));
  }
  return out;
}

// Polished metal: bright top, a dark band across the middle, a second light below it.
Fill chrome() {
  const double top = kPad, bottom = kPad + kStroke + 6 * kUnit;
  return Fill::linear(0, top, 0, bottom,
                      {{0.0, ink(255, 255, 255)},
                       {0.42, ink(214, 220, 232)},
                       {0.50, ink(120, 128, 146)},
                       {0.58, ink(236, 240, 248)},
                       {1.0, ink(158, 166, 184)}});
}

void paint_glyph(Painter& p, char c) {
  Shape s = shape(c);
  std::vector<Path> strokes;
  for (const Path& g : s.strokes) strokes.push_back(to_frame(g));
  const double o = kPad + kStroke / 2;
  p.push_layer();
  for (const Path& path : strokes) p.stroke(path, kStroke, chrome());
  for (Vec d : s.dots) p.circle(o + d.x * kUnit, o + d.y * kUnit, kStroke * 0.62, chrome());
  // A streak of light along the upper side of every stroke.
  p.set_mode(Mode::Atop);
  p.save();
  p.translate(-1.2, -1.8);
  for (const Path& path : strokes) p.stroke(path, kStroke * 0.3, Fill(ink(255, 255, 255, 150)));
  for (Vec d : s.dots) p.circle(o + d.x * kUnit, o + d.y * kUnit, kStroke * 0.25, Fill(ink(255, 255, 255, 150)));
  p.restore();
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 2));
}

// The letters the title animation spells, all its first picture needs of the font.
constexpr const char* kWordChars = "KORVINELDA";

bool in_word(char c) { return std::string(kWordChars).find(c) != std::string::npos; }

// The font's strip, a frame for each of kTitleChars, with the glyphs of `chars` in it and
// the other frames blank. A glyph is a frame's own painting, whatever is beside it, so one
// already painted in `from` (a strip of the same layout) is copied from it as it is.
Sprite title_strip(const std::string& chars, const Image* from) {
  const std::string all = kTitleChars;
  if (from && (from->w != kGlyphW * static_cast<int>(all.size()) || from->h != kGlyphH)) from = nullptr;
  // The strip is only the font's atlas: no sprite of its own.
  Sprite strip = SpriteBuilder("spr_title_font", kGlyphW, kGlyphH, static_cast<int>(all.size()))
                     .bbox_full()
                     .paint([&](Painter& p, int frame) {
                       const char c = all[static_cast<std::size_t>(frame)];
                       const bool copied = from && in_word(c);
                       if (chars.find(c) != std::string::npos && !copied) paint_glyph(p, c);
                     })
                     .build();
  if (from)
    for (const char c : std::string(kWordChars)) {
      const auto x = static_cast<std::size_t>(all.find(c)) * kGlyphW;
      for (int y = 0; y < kGlyphH; ++y) {
        const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(strip.sheet.w);
        std::copy_n(from->px.begin() + static_cast<std::ptrdiff_t>(row + x), kGlyphW,
                    strip.sheet.px.begin() + static_cast<std::ptrdiff_t>(row + x));
      }
    }
  return strip;
}

// The title animation's font: the strip with the word's letters alone, so the title's first
// picture waits on ten letters, not thirty. The others are blank, and so draw nothing and
// measure nothing, as a character the font lacks.
void paint_title_word_font(Assets& a) {
  a.add_font(font_from_strip(title_strip(kWordChars, nullptr), kTitleChars, true, 1, "fnt_title_word"));
}

// The whole title font: the word's letters copied from the title's font, the rest painted.
void paint_title_font(Assets& a) {
  const Font* word = a.font("fnt_title_word");
  a.add_font(font_from_strip(title_strip(kTitleChars, word ? &word->atlas : nullptr), kTitleChars, true, 1, "fnt_title"));
}

// --- the title backdrop ---------------------------------------------------------------
// Paint only, unlike the letters above: the C library's sin and cos shape the backdrop and
// the credits' sky, whose pixels no rule reads.

constexpr int kW = 800, kH = 480;

// A hill line: gentle swells plus fine noise, y of the crest at x.
double crest(double x, double base, double amp, double phase, std::uint32_t seed) {
  return base - amp * (0.55 * std::sin(x / 130.0 + phase) + 0.3 * std::sin(x / 57.0 + 2 * phase)) -
         12 * (fbm(x / 90.0, phase, 3, seed) - 0.5);
}

Path hill(double base, double amp, double phase, std::uint32_t seed) {
  Path p;
  p.move_to(-4, kH + 4);
  for (int x = -4; x <= kW + 4; x += 6) p.line_to(x, crest(x, base, amp, phase, seed));
  p.line_to(kW + 4, kH + 4).close();
  return p;
}

// A small tank in silhouette standing on the near hill, turret aimed at `aim` degrees.
void silhouette_tank(Painter& p, double x, double ground, double aim, Ink c) {
  p.save();
  p.translate(x, ground);
  p.line(0, -14, 22 * std::cos(aim * 3.14159265358979323846 / 180), -14 - 22 * std::sin(aim * 3.14159265358979323846 / 180),
         3.5, Fill(c));
  p.ellipse(0, -12, 9, 7, Fill(c));
  p.round_rect(-17, -10, 34, 10, 4, Fill(c));
  p.round_rect(-19, -3, 38, 7, 3.5, Fill(c));
  p.restore();
}

void paint_title_backdrop(Assets& a) {
  make_sprite(a, "spr_title_back", kW, kH, 1, 0, 0, [](Painter& p, int) {
    // Dusk: deep indigo overhead warming to amber at the horizon.
    p.rect(0, 0, kW, kH,
           Fill::linear(0, 0, 0, 400,
                        {{0.0, ink(20, 22, 52)},
                         {0.40, ink(62, 50, 100)},
                         {0.70, ink(170, 96, 104)},
                         {0.88, ink(232, 150, 98)},
                         {1.0, ink(248, 186, 116)}}));
    // A few stars in the dark part of the sky.
    for (int i = 0; i < 60; ++i) {
      double sx = hash01(i, 1, 77) * kW, sy = hash01(i, 2, 77) * 170;
      double r = 0.6 + hash01(i, 3, 77) * 0.9;
      p.soft_disc(sx, sy, r * 2, ink(255, 246, 230, static_cast<int>(90 + 120 * hash01(i, 4, 77))), 0.4);
    }
    // The setting sun behind the hills, with its glow.
    p.soft_disc(400, 380, 300, ink(255, 196, 128, 110));
    p.circle(400, 372, 46, Fill::radial(400, 360, 50, ink(255, 244, 210), ink(255, 198, 120)));
    // Far ridge, then the near hillside where two small tanks face each other.
    p.push_layer();
    p.fill(hill(352, 26, 0.7, 11), Fill::vertical(310, kH, ink(112, 70, 104), ink(70, 44, 78)));
    p.pop_layer(Fx{}.glowing(ink(255, 190, 140, 70), 6));
    const Ink near = ink(34, 26, 46);
    p.push_layer();
    p.fill(hill(414, 30, 2.3, 23), Fill::vertical(370, kH, near, ink(18, 14, 26)));
    silhouette_tank(p, 150, crest(150, 414, 30, 2.3, 23) + 3, 40, near);
    silhouette_tank(p, 650, crest(650, 414, 30, 2.3, 23) + 3, 140, near);
    p.pop_layer(Fx{}.outlined(ink(14, 10, 20), 1.5));
    p.grain(0.035, 3, 5);
  });
}

// --- the credits' night sky -----------------------------------------------------------

// The night after the title's dusk: a deep sky with stars and a faint band of light, the
// hillside a dark line at the bottom. Dim enough for white and red lines to read on it.
void paint_credits_backdrop(Assets& a) {
  make_sprite(a, "spr_credits_back", kW, kH, 1, 0, 0, [](Painter& p, int) {
    p.rect(0, 0, kW, kH,
           Fill::linear(0, 0, 0, kH,
                        {{0.0, ink(6, 7, 18)}, {0.55, ink(16, 18, 42)}, {0.85, ink(30, 26, 58)}, {1.0, ink(44, 32, 62)}}));
    // A soft diagonal band of far stars.
    for (int i = 0; i < 14; ++i) {
      double t = i / 13.0;
      p.soft_disc(80 + 640 * t, 60 + 180 * t + 20 * std::sin(t * 7), 70, ink(90, 100, 170, 14));
    }
    for (int i = 0; i < 160; ++i) {
      double sx = hash01(i, 1, 91) * kW, sy = hash01(i, 2, 91) * 400;
      double r = 0.5 + hash01(i, 3, 91) * (i % 17 == 0 ? 1.8 : 0.9);
      int alpha = static_cast<int>(60 + 150 * hash01(i, 4, 91) * (1 - sy / 520));
      p.soft_disc(sx, sy, r * 2, ink(236, 240, 255, alpha), 0.45);
    }
    // A thin moon low on the right.
    p.soft_disc(664, 118, 60, ink(200, 210, 255, 26));
    p.push_layer();
    p.circle(664, 118, 17, Fill::radial(660, 114, 18, ink(250, 248, 236), ink(214, 214, 206)));
    p.set_mode(Mode::Erase);
    p.circle(672, 112, 15, Fill::solid(ink(0, 0, 0)));
    p.set_mode(Mode::Over);
    p.pop_layer(Fx{}.glowing(ink(220, 226, 255, 90), 5));
    const Ink far = ink(24, 20, 40), near = ink(12, 10, 20);
    p.fill(hill(440, 16, 1.1, 31), Fill::solid(far));
    p.fill(hill(462, 12, 3.0, 37), Fill::solid(near));
    p.grain(0.03, 3, 9);
  });
}

// --- the credits' fade bands ----------------------------------------------------------

// Frame 0 for the top edge (black above, clear white below), frame 1 for the bottom
// edge; the credits multiply the screen by them, so lines fade out into the edges.
void paint_credits_fade(Assets& a) {
  SpriteBuilder("spr_credits_fade", 8, 32, 2)
      .bbox_full()
      .paint([](Painter& p, int frame) {
        std::vector<Stop> stops;
        for (int i = 0; i <= 8; ++i) {
          double t = i / 8.0, s = t * t * (3 - 2 * t);
          int v = static_cast<int>(std::lround(255 * (frame == 0 ? s : 1 - s)));
          stops.push_back({t, ink(v, v, v)});
        }
        p.rect(0, 0, 8, 32, Fill::linear(0, 0, 0, 32, stops));
      })
      .add_to(a);
}

}  // namespace

// The title's letters are the menu's too.
std::vector<ArtGroup> title_groups() {
  return {
      {"title word", paint_title_word_font, {}, {"fnt_title_word"}},
      // Made ahead while the title plays, so the menu that follows finds it painted.
      {"title letters", paint_title_font, {}, {"fnt_title"}, true},
      {"title", paint_title_backdrop, {"spr_title_back"}, {}},
      {"credits",
       [](Assets& a) {
         paint_credits_backdrop(a);
         paint_credits_fade(a);
       },
       {"spr_credits_back", "spr_credits_fade"},
       {}},
  };
}

}  // namespace korv::art
