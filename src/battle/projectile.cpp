/*
 * Supplies the flight tests that weapon bodies share and the standard missile built from them.
 * Each step the missile finds the ground under it, then either leaves the field silently, explodes
 * on contact or drifts with the wind.
 */
#include "battle/projectile.h"

#include <string>

#include "battle/effects.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/launch.h"
#include "battle/tank_body.h"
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
  // The first tank_met call also records whether the body starts inside its shooter, so ask from
  // the first update on; asked later, a shell falling back could pass for one still leaving.
  return ground_contact(self, ground_y) || tank_met(self, kRight) || tank_met(self, kLeft) ||
         in_strip(g, self.x, self.y);
}

// Dividing by 40.0 keeps the fraction: wind 10 moves 0.25 px a frame, where integer division would
// give 0.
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

void missile_parent::on_create() { image_speed = 0; }

void missile_parent::on_step() {
  ground_y = find_ground(game(), x);
  // Tested before contact, since a body below the screen can also count as touching the ground.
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
  // The fields are still read after this, so destroy() must leave them readable.
  destroy();
  lookup_index(g, "size" + std::to_string(explode_type) + "_explosion", x, y);
  audio().play("snd_expkisa");
}

void missile_parent::on_draw() {
  trail.add(x, y);
  trail.draw(canvas());
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

}  // namespace korv
