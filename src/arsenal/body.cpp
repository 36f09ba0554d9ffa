/*
 * Gives the weapon bodies one flight check, one bomblet update and their drawing. fly() leaves its
 * findings in `ground_y` and `contact`, so a step calls it first and acts on them afterwards.
 */
#include "arsenal/body.h"

#include <string>

#include "battle/explosion.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "terrain/ground.h"

namespace korv {

Flight fly(weapon_body& self) {
  self.ground_y = find_ground(self.game(), self.x);
  if (out_of_bounds(self)) {
    // `contact` is not refreshed on this path and still holds the last frame's answer, so a caller
    // must stop at Gone before reading it.
    self.destroy();
    return Flight::Gone;
  }
  self.contact = full_contact(self, self.ground_y);
  return Flight::Flying;
}

void bomblet_step(weapon_body& self) {
  if (fly(self) == Flight::Gone) return;
  if (self.contact) {
    self.audio().play("snd_expkisa");
    self.destroy();
    blast(self.game(), "size1_explosion", self.x, self.y);
    return;
  }
  wind_drift(self);
}

void draw_flying(Instance& self) {
  draw_rotated(self);
  draw_offscreen_arrow(self);
}

void draw_upright(Instance& self, bool arrow) {
  if (self.sprite)
    self.canvas().sprite(self.sprite, self.image_index, self.x, self.y, 1, 1, 0, self.image_blend, self.image_alpha);
  if (arrow) draw_offscreen_arrow(self);
}

Instance* blast(Game& game, const char* kind, double x, double y) {
  const std::string k = kind;
  // This one size is made by its type; other names go through lookup_index.
  if (k == "size10_explosion") return game.create<size10_explosion>(x, y);
  return lookup_index(game, k, x, y);
}

}  // namespace korv
