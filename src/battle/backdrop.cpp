#include "battle/backdrop.h"

#include <cmath>

#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

namespace {
constexpr double kBleed = 12;
}  // namespace

void battle_sky::on_create() { depth = 1000; }

void battle_sky::on_step() { drift_ += 0.05; }

void battle_sky::on_draw() {
  Canvas& c = canvas();
  const Assets& a = assets();
  // A little past every edge, so a shaken or rolled view never shows beyond the sky.
  c.rect_gradient(-kBleed, -kBleed, kScreenWidth + kBleed, kScreenHeight + kBleed, make_color_rgb(86, 150, 214),
                  make_color_rgb(214, 234, 240));
  c.sprite(a.sprite("spr_sky_far"), 0, 0, 0);
  // Three clouds at their own heights and paces, wrapping across the screen.
  const double pace[3] = {1.0, 0.6, 0.8};
  const double base[3] = {120, 470, 720};
  const double high[3] = {62, 100, 40};
  const Sprite* cloud = a.sprite("spr_cloud");
  for (int i = 0; i < 3; ++i) {
    const double span = kScreenWidth + 240;
    // On whole pixels: a cloud steps a pixel every 20 to 33 frames and the frames between
    // are the same picture, which the window need not draw again.
    const double cx = std::floor(std::fmod(base[i] + drift_ * pace[i], span)) - 120;
    c.sprite(cloud, i, cx, high[i], 1, 1, 0, c_white, 0.9);
  }
}

}  // namespace korv
