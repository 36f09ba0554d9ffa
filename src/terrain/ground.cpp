#include "terrain/ground.h"

#include <algorithm>
#include <cmath>

#include "battle/globals.h"
#include "player/pause.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"
#include "terrain/display.h"
#include "terrain/hillside_art.h"

namespace korv {

namespace {

struct Land {
  double zzm, r, flex_lo, flex_hi, miny, maxy;
  int cr, cg, cb;
};
constexpr Land kLands[9] = {
    {},
    {300, 1, 0.05, 0.10, 440, 100, 250, 200, 150},
    {300, 5, 0.05, 0.10, 460, 100, 0, 100, 0},
    {300, 11, 0.6, 0.8, 440, 100, 255, 255, 255},
    {300, 5, 0.1, 0.4, 440, 100, 0, 100, 0},
    {300, 1, 0.05, 0.10, 440, 100, 230, 180, 130},
    {300, 5, 0.05, 0.10, 440, 100, 0, 100, 0},
    {300, 1, 0.05, 0.10, 440, 100, 250, 200, 150},
    {300, 1, 0.05, 0.10, 440, 100, 255, 255, 255},
};
constexpr double kDamflex = 1.5;

}  // namespace

void Settings::on_create() {
  visible = false;
  game().create<display>(1, 0);
}

void ground::on_create() {
  Globals& g = globals(*this);
  g.worldGravity = 0.04;
  g.shootround = 0;
  int type = 2;
  if (auto* s = game().first<Settings>()) {
    type = s->landtype == 0 ? 1 + static_cast<int>(rng().u(s->levels)) : s->landtype;
  }
  generate(type < 1 || type > 8 ? 2 : type);
  depth = 50;  // behind the tanks and shells
  alarm[0] = 1;
}

void ground::on_alarm(int) {
  // The digging of each frame happens after that frame was drawn, at the head of the next
  // one: the ground's timer fires before any poster's timer or update can take or free a
  // slot. It is part of the update, not of the drawing, so a frame that is not drawn (a
  // window catching up) digs all the same, and a paused battle does not dig.
  deform();
  alarm[0] = 1;
}

void ground::generate(int type) {
  const Land& L = kLands[type];
  Random& rnd = rng();
  land = type;
  zzm = L.zzm;
  r = L.r;
  miny = L.miny;
  maxy = L.maxy;
  groundr = L.cr;
  groundg = L.cg;
  groundb = L.cb;
  flex = rnd.range(L.flex_lo, L.flex_hi);
  const double s = zzm + (rnd.u(r) - r / 2) * 3;
  double d = rnd.u(r) - r / 2;
  for (int i = 0; i < kSamples; ++i) {
    const double raw = (i == 0 ? s : h[static_cast<std::size_t>(i - 1)]) + d;
    d = d + rnd.u(r) - r / 2 - ((raw - zzm) / r) * flex;
    double v = raw;
    if (v < maxy) v = maxy;
    if (v > miny) v = miny;
    h[static_cast<std::size_t>(i)] = v;
  }
  layer_ok_ = false;
}

void ground::deform() {
  display* board = game().first<display>();
  if (!board || game().count<display>() != 1) return;
  std::array<double, kSamples> dist{}, hdist{};
  for (int s = 1; s <= display::kSlots; ++s) {
    const CraterSlot& c = board->slot[static_cast<std::size_t>(s)];
    if (!c.active) continue;
    const double k = c.flex * kDamflex + 1;
    for (int i = 0; i < kSamples; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      const double sx = 10.0 * i;
      dist[ui] = std::sqrt((sx - c.cx) * (sx - c.cx) + (h[ui] - c.cy) * (h[ui] - c.cy));
      hdist[ui] = std::fabs(sx - c.cx);
    }
    for (int i = 0; i < kSamples; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      if (c.cy > h[ui]) {
        if (hdist[ui] <= c.radius) h[ui] += (c.radius - hdist[ui]) / k;
      } else if (dist[ui] <= c.radius) {
        h[ui] += (c.radius - dist[ui]) / k;
      }
    }
  }
}

void ground::on_step() {
  // The back key pauses the battle; the terrain lives for the whole battle, so it is
  // always there to hear it (and, suspended with everything else, deaf while paused).
  if (input().key_hit(Key::Backspace)) open_pause(game());
}

void ground::on_draw() {
  // Unseen, the painting waits: the next seen frame paints every column changed meanwhile.
  if (canvas().discarding()) return;
  if (!layer_ok_ || layer_h_ != h) paint_layer();
  for (std::size_t i = 0; i < strips_.size(); ++i)
    canvas().image(&strips_[i], -kHillBleed + kStripWidth * static_cast<double>(i), 0, strips_[i].w, kScreenHeight);
}

void ground::paint_layer() {
  // Only the columns next to changed samples need painting again: sample i shapes the
  // columns from 10 (i - 1) to 10 (i + 1), the first one also all left of the screen.
  int x0 = -kHillBleed, x1 = kScreenWidth + kHillBleed;
  if (layer_ok_) {
    int first = kSamples, last = -1;
    for (int i = 0; i < kSamples; ++i)
      if (h[static_cast<std::size_t>(i)] != layer_h_[static_cast<std::size_t>(i)]) {
        first = std::min(first, i);
        last = std::max(last, i);
      }
    x0 = first == 0 ? -kHillBleed : 10 * (first - 1);
    x1 = last == kSamples - 1 ? kScreenWidth + kHillBleed : 10 * (last + 1);
  }
  paint_hillside(layer_, h, make_color_rgb(static_cast<int>(groundr), static_cast<int>(groundg),
                                            static_cast<int>(groundb)),
                 x0, x1);
  // The strips over the painted columns take their pixels from the layer. Each also holds
  // the first column of the next one, so no seam can open where two meet.
  const int n = (kHillLayerWidth + kStripWidth - 1) / kStripWidth;
  if (static_cast<int>(strips_.size()) != n) {
    strips_.clear();
    for (int i = 0; i < n; ++i)
      strips_.push_back(Image::make(std::min(kStripWidth + 1, kHillLayerWidth - i * kStripWidth), kScreenHeight));
    x0 = -kHillBleed;
    x1 = kScreenWidth + kHillBleed;
  }
  const int first = std::max(0, (x0 + kHillBleed - 1) / kStripWidth);
  const int last = std::min(n - 1, (x1 + kHillBleed - 1) / kStripWidth);
  for (int i = first; i <= last; ++i) {
    Image& strip = strips_[static_cast<std::size_t>(i)];
    // Only the painted columns changed; the rest of the strip holds them already.
    const int c0 = std::max(0, x0 + kHillBleed - i * kStripWidth);
    const int c1 = std::min(strip.w, x1 + kHillBleed - i * kStripWidth);
    for (int row = 0; row < kScreenHeight && c0 < c1; ++row) {
      const auto* src = &layer_.px[static_cast<std::size_t>(row) * kHillLayerWidth +
                                   static_cast<std::size_t>(i * kStripWidth + c0)];
      std::copy(src, src + (c1 - c0),
                &strip.px[static_cast<std::size_t>(row) * static_cast<std::size_t>(strip.w) + static_cast<std::size_t>(c0)]);
    }
    strip.touch();
  }
  layer_h_ = h;
  layer_ok_ = true;
}

double find_ground(const Game& game, double x) {
  const ground* g = game.first<ground>();
  if (!g) return kStripTop;
  if (!(x >= 0)) return g->h[0];  // also a NaN position
  if (x >= 800) return g->h[80];
  const int k = static_cast<int>(std::floor(x / 10));
  const auto uk = static_cast<std::size_t>(k);
  return (g->h[uk] - g->h[uk + 1]) * (10.0 * k + 10 - x) / 10 + g->h[uk + 1];
}

double find_slope(const Game& game, double x) {
  const ground* g = game.first<ground>();
  if (!g || !(x >= 0) || x >= 800) return 0;
  const auto uk = static_cast<std::size_t>(static_cast<int>(std::floor(x / 10)));
  return (g->h[uk] - g->h[uk + 1]) / 10;
}

void haritasinir::on_create() {
  set_sprite("spr_haritasinir");
  image_speed = 0;
  image_blend = make_color_rgb(0, 100, 0);
  if (sprite && sprite->w > 0) image_xscale = static_cast<double>(kScreenWidth) / sprite->w;
  depth = 40;
}

void haritasinir::on_draw() {
  // Drawn a little wider and deeper than the screen, so a shaken or rolled view never
  // shows past it; its collision box stays the screen's width.
  if (!sprite) return;
  constexpr double kBleed = 16;
  const double w = kScreenWidth + 2 * kBleed;
  canvas().sprite_stretched(sprite, 0, x - kBleed, y + kBleed, w, sprite->h, image_blend);  // the bleed below
  canvas().sprite_stretched(sprite, 0, x - kBleed, y, w, sprite->h, image_blend);
}

}  // namespace korv
