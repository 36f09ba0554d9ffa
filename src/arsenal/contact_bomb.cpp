/*
 * Fixes the order of a bomb's frame and leaves what differs, the contact and the flight effects,
 * to the derived kind.
 */
#include "arsenal/contact_bomb.h"

#include "runtime/game.h"
#include "terrain/ground.h"

namespace korv {

void contact_bomb::on_step() {
  ground_y = find_ground(game(), x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (full_contact(*this, ground_y)) {
    on_contact();
    return;
  }
  in_flight();
  wind_drift(*this);
}

void contact_bomb::on_draw() {
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

}  // namespace korv
