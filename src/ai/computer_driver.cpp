// The computer's driver: its creation values and what it draws over its tank. Its aiming,
// the sweep, the fallback lob and the steps after a shot, is in enemy_aim.cpp.
#include "ai/computer_driver.h"

#include "battle/globals.h"
#include "battle/turn.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"

namespace korv {

computer_driver::computer_driver(tank_body& body) {
  Globals& g = globals(body);
  g.dir = 100;
  g.pwr = 5.2;
}

computer_driver* computer_of(tank_body& body) { return dynamic_cast<computer_driver*>(body.drives()); }

void computer_driver::draw(tank_body& body) {
  Game& g = body.game();
  Globals& gl = globals(g);
  const bool quiet = ready(g);
  Canvas& c = body.canvas();
  const Assets& a = body.assets();
  if (gl.turn == 0 && quiet) c.sprite(a.sprite("spr_crosshair"), 0, body.gun_x, body.gun_y, 1, 1, gl.dir, c_white);
  if (quiet && gl.turn == 0 && gl.aturn == 0 && time2 == 0) {
    c.sprite(a.sprite("spr_arrow"), arrow_frame_, body.x, body.y - 105);
    arrow_frame_ += 1;
  }
  if (time2 == 1) c.sprite(a.sprite("spr_question"), 0, body.x, body.y);
  aim_draw(body);
}

}  // namespace korv
