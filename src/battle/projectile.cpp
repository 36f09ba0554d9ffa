#include "battle/projectile.h"

#include <algorithm>
#include <string>

#include "ai/enemy.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "player/tank.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"
#include "terrain/ground.h"

namespace korv {

bool out_of_bounds(const Instance& self) {
  return self.y > kScreenHeight || self.y < -5000 || self.x > kScreenWidth || self.x < 0;
}

bool in_strip(const Game& game, double px, double py) { return game.at_point<haritasinir>(px, py) != nullptr; }

bool ground_contact(const Instance& self, double ground_y) { return self.y >= ground_y; }

bool ground_strip_contact(const Instance& self, double ground_y) {
  return ground_contact(self, ground_y) || in_strip(self.game(), self.x, self.y);
}

bool full_contact(const Instance& self, double ground_y) {
  const Game& g = self.game();
  return ground_contact(self, ground_y) || g.at_point<enemy>(self.x, self.y) || g.at_point<tank>(self.x, self.y) ||
         in_strip(g, self.x, self.y);
}

void wind_drift(Instance& self) { self.x += globals(self).windspeed / 40.0; }

void draw_rotated(Instance& self) {
  if (!self.sprite) return;
  self.canvas().sprite(self.sprite, self.image_index, self.x, self.y, 1, 1, self.direction());
}

void draw_offscreen_arrow(Instance& self) {
  if (self.y >= 0) return;
  const Sprite* up = self.assets().sprite("spr_up");
  if (self.vspeed() < 0)
    self.canvas().sprite(up, 0, self.x, 25);
  else
    self.canvas().sprite(up, 0, self.x, 0, 1, 1, 180);
}

void Trail::record(double px, double py) {
  const int cap = std::min<int>(length, static_cast<int>(xs_.size()));
  const int n = std::min(count_ + 1, cap);
  for (int i = n - 1; i > 0; --i) {
    xs_[static_cast<std::size_t>(i)] = xs_[static_cast<std::size_t>(i - 1)];
    ys_[static_cast<std::size_t>(i)] = ys_[static_cast<std::size_t>(i - 1)];
  }
  xs_[0] = px;
  ys_[0] = py;
  count_ = n;
}

void Trail::draw(Canvas& canvas) const {
  if (count_ < 2) return;
  // A strip of quads along the recorded points: each point gets a half width and an
  // opacity that fall off towards the tail.
  std::array<Vertex, 6 * 32> v{};
  int nv = 0;
  auto side = [&](int i, double& lx, double& ly, double& rx, double& ry, std::uint8_t& a) {
    const auto ui = static_cast<std::size_t>(i);
    const int j0 = std::max(0, i - 1), j1 = std::min(count_ - 1, i + 1);
    double dx = xs_[static_cast<std::size_t>(j1)] - xs_[static_cast<std::size_t>(j0)];
    double dy = ys_[static_cast<std::size_t>(j1)] - ys_[static_cast<std::size_t>(j0)];
    double len = std::hypot(dx, dy);
    if (len < 1e-9) { dx = 1; dy = 0; len = 1; }
    const double t = static_cast<double>(i) / (count_ - 1);  // 0 at the body, 1 at the tail
    const double half = width * 0.5 * (1 - taper * t);
    const double nx = -dy / len * half, ny = dx / len * half;
    lx = xs_[ui] + nx; ly = ys_[ui] + ny;
    rx = xs_[ui] - nx; ry = ys_[ui] - ny;
    a = static_cast<std::uint8_t>(clamp(255.0 * alpha * canvas.alpha() * (1 - t), 0, 255));
  };
  for (int i = 0; i + 1 < count_; ++i) {
    double l0x, l0y, r0x, r0y, l1x, l1y, r1x, r1y;
    std::uint8_t a0, a1;
    side(i, l0x, l0y, r0x, r0y, a0);
    side(i + 1, l1x, l1y, r1x, r1y, a1);
    auto vx = [&](double px, double py, std::uint8_t a) {
      return Vertex{static_cast<float>(px), static_cast<float>(py), color.r, color.g, color.b, a, 0, 0};
    };
    v[static_cast<std::size_t>(nv++)] = vx(l0x, l0y, a0);
    v[static_cast<std::size_t>(nv++)] = vx(r0x, r0y, a0);
    v[static_cast<std::size_t>(nv++)] = vx(r1x, r1y, a1);
    v[static_cast<std::size_t>(nv++)] = vx(l0x, l0y, a0);
    v[static_cast<std::size_t>(nv++)] = vx(r1x, r1y, a1);
    v[static_cast<std::size_t>(nv++)] = vx(l1x, l1y, a1);
  }
  canvas.triangles(v.data(), nv);
}

void missile_parent::on_create() { image_speed = 0; }

void missile_parent::on_step() {
  ground_y = find_ground(game(), x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (full_contact(*this, ground_y)) {
    explode();
    return;
  }
  wind_drift(*this);
}

void missile_parent::explode() {
  Game& g = game();
  g.create<earthquake>(x, y);
  destroy();
  lookup_index(g, "size" + std::to_string(explode_type) + "_explosion", x, y);
  audio().play("snd_expkisa");
}

void missile_parent::on_draw() {
  trail.record(x, y);
  trail.draw(canvas());
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

}  // namespace korv
