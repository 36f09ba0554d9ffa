/*
 * Keeps an instance's two velocity forms in step, works out its collision box and ends its life
 * once. Each motion setter writes either speed and direction or hspeed and vspeed, then rebuilds
 * the other pair. The service accessors and set_sprite go through game_, which starts null and
 * must be set first.
 */
#include "runtime/instance.h"

#include <cmath>

#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"

namespace korv {

void Instance::destroy() {
  if (!alive_) return;
  // Both flags are set before the handler runs, so a destroy() made inside on_destroy returns at
  // once instead of recursing.
  alive_ = false;
  if (!destroy_called_) {
    destroy_called_ = true;
    on_destroy();
  }
}

Canvas& Instance::canvas() const { return game_->canvas(); }
Audio& Instance::audio() const { return game_->audio(); }
Random& Instance::rng() const { return game_->rng(); }
const InputState& Instance::input() const { return game_->input(); }
bool Instance::touch_is_mine() const {
  const Handle owner = game_->touch_owner();
  return owner == noone || owner == id_;
}
const Assets& Instance::assets() const { return game_->assets(); }

void Instance::recompute_cartesian() { lengthdir(speed_, direction_, hspeed_, vspeed_); }
void Instance::recompute_polar() {
  speed_ = korv::hypot(hspeed_, vspeed_);
  // At zero speed the old direction stays, so an instance stopped while facing 90 moves along 90
  // again after set_speed(2).
  if (speed_ != 0) direction_ = point_direction(0, 0, hspeed_, vspeed_);
}

void Instance::set_speed(double s) { speed_ = s; recompute_cartesian(); }
void Instance::set_direction(double d) { direction_ = wrap_degrees(d); recompute_cartesian(); }
void Instance::set_hspeed(double h) { hspeed_ = h; recompute_polar(); }
void Instance::set_vspeed(double v) { vspeed_ = v; recompute_polar(); }
void Instance::motion_set(double dir, double spd) {
  direction_ = wrap_degrees(dir);
  speed_ = spd;
  recompute_cartesian();
}
void Instance::motion_add(double dir, double spd) {
  double dx, dy;
  lengthdir(spd, dir, dx, dy);
  hspeed_ += dx;
  vspeed_ += dy;
  recompute_polar();
}

void Instance::set_sprite(const char* name) { sprite = game_->assets().sprite(name); }

void Instance::draw_self() {
  if (!sprite) return;
  canvas().sprite(sprite, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
}

Box Instance::bbox_at(double px, double py) const {
  // Box{} has right below left, so without a sprite it contains and overlaps nothing.
  if (!sprite) return Box{};
  // Corners of the collision box relative to the origin, scaled, rotated, then bounded.
  double l = (sprite->bbox_left - sprite->xorig) * image_xscale;
  // The + 1 turns the inclusive last pixel into an outer edge: columns 0 to 15 with origin 8 and
  // scale 2 span -16 to 16, and unrotated at px 100 the box ends as 84 to 115.
  double r = (sprite->bbox_right + 1 - sprite->xorig) * image_xscale;
  double t = (sprite->bbox_top - sprite->yorig) * image_yscale;
  double b = (sprite->bbox_bottom + 1 - sprite->yorig) * image_yscale;
  double c = dcos(image_angle), s = dsin(image_angle);
  double xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
  Box box{1e300, 1e300, -1e300, -1e300};
  for (int i = 0; i < 4; ++i) {
    double rx = xs[i] * c + ys[i] * s;  // y down: a counter-clockwise turn on screen
    double ry = -xs[i] * s + ys[i] * c;
    box.left = std::min(box.left, px + rx);
    box.right = std::max(box.right, px + rx);
    box.top = std::min(box.top, py + ry);
    box.bottom = std::max(box.bottom, py + ry);
  }
  // The box spans whole pixels [left, right); keep edges inclusive like the sprite's box.
  box.right -= 1;
  box.bottom -= 1;
  // A box under one pixel wide now has right below left and would count as empty, so it collapses
  // onto its left edge.
  if (box.right < box.left) box.right = box.left;
  if (box.bottom < box.top) box.bottom = box.top;
  return box;
}

Box Instance::bbox() const { return bbox_at(x, y); }

}  // namespace korv
