#include "frontend/backdrop.h"

#include "runtime/canvas.h"

namespace korv {

void background::on_create() {
  x = 0;
  y = 0;
  depth = 1000;  // behind everything of the screen
  set_sprite("spr_backdrop");
}

void background::on_draw() { canvas().sprite_tiled(sprite, 0, 0, 0); }

}  // namespace korv
