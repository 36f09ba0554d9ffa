/*
 * Sorts a press by where it falls around the panel's position and ends the game or restarts the
 * screen.
 */
#include "frontend/internet.h"

#include "runtime/game.h"
#include "runtime/input.h"

namespace korv {

void internet::on_create() {
  depth = -1000;
  set_sprite("spr_internet");
}

void internet::on_step() {
  const InputState& in = input();
  if (!in.pressed) return;
  const double px = in.x, py = in.y;
  if (py < y || py > y + 340) return;
  // The strip between x - 10 and x does nothing.
  if (px >= x - 184 && px <= x - 10) {
    game().end_application();
  } else if (px >= x && px <= x + 170) {
    game().restart_screen();
  }
}

}  // namespace korv
