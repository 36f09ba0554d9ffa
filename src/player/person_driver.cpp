#include "player/person_driver.h"

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/turn.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/input.h"
#include "runtime/math.h"

namespace korv {

void person_driver::step(tank_body& body) {
  Game& g = body.game();
  if (controls_side(g) != body.side) return;
  Globals& gl = globals(g);
  const InputState& in = body.input();
  // Only a touch that went down on no control aims: a press on a key of the bar, the
  // gauge, the list or the pause panel is that control's alone.
  const bool near = body.side == kLeft ? in.x < body.x + 200 : in.x > body.x - 200;
  if (in.held && g.touch_owner() == noone && near && in.y > body.y - 200 && in.y < body.y + 10 &&
      !g.exists<aim_blocker>())
    person_controls(gl, body.side).angle = point_direction(body.gun_x, body.gun_y, in.x, in.y);

  // The desktop's debug keys: none of them in a match two devices share.
  if (online_match(g)) return;
  if (in.key(Key::Left)) body.x -= 1;
  if (in.key(Key::Right)) body.x += 1;
  if (in.key_hit(Key::T)) gl.turn = body.side == kLeft ? 1 : 0;
}

void person_driver::draw(tank_body& body) {
  Game& g = body.game();
  Globals& gl = globals(g);
  const bool quiet = ready(g);
  const bool mine = turn_of(g, body.side);
  Canvas& c = body.canvas();
  const double aim = person_controls(gl, body.side).angle;
  if (mine && quiet) c.sprite(body.assets().sprite("spr_crosshair"), 0, body.gun_x, body.gun_y, 1, 1, aim, c_red);
  // `aturn` 1 puts the arrow over the player's tank, 0 over the right-hand one.
  const int arrow_here = body.side == kLeft ? 1 : 0;
  if (quiet && mine && gl.aturn == arrow_here) {
    c.sprite(body.assets().sprite("spr_arrow"), arrow_frame_, body.x, body.y - 105);
    arrow_frame_ += 1;
  }
  if (controls_side(g) == body.side && body.input().held) gl.aturn = 1 - arrow_here;
}

}  // namespace korv
