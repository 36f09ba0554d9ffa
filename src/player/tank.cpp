/*
 * Settles the player's tank each step, aims its gun and draws it, with two probes that follow it
 * and sample the ground on either side. The probes' positions set the hull's tilt, and drawing
 * turns that tilt into the gun point kept in `Globals`. The touch aim in a later step measures its
 * angle from that point, so it relies on a frame having been drawn.
 */
#include "player/tank.h"

#include <cmath>

#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/projectile.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/input.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

void settle_on_ground(Instance& self, double& tank_angle, double probe_lx, double probe_ly, double probe_rx,
                      double probe_ry) {
  const double gy = find_ground(self.game(), self.x);
  // y grows downwards, so this holds when the tank is on the ground or has sunk below it.
  if (self.y >= gy) {
    self.y = gy;
    // Taking the difference from 0 makes the tilt signed: a right probe 14 px lower across a 28 px
    // span gives about -27, not 333.
    tank_angle = angle_difference(point_direction(probe_lx, probe_ly, probe_rx, probe_ry), 0);
    // The fall's built-up speed must go too, or the tank would keep moving after landing.
    self.set_speed(0);
    self.gravity = 0;
  } else if (in_strip(self.game(), self.x, self.y)) {
    self.y = kStripTop;
    tank_angle = 0;
    self.set_speed(0);
    self.gravity = 0;
  } else {
    self.gravity = 0.5;
    self.gravity_direction = 270;
  }
}

void draw_tank_body(Instance& self, double tank_angle, double gun_x, double gun_y, double barrel_angle, int delay,
                    Color tint) {
  Canvas& c = self.canvas();
  const Assets& a = self.assets();
  c.sprite(a.sprite("spr_gun1"), delay - 1, gun_x, gun_y, 1, 1, barrel_angle, tint);
  c.sprite(a.sprite("spr_tank"), 0, self.x, self.y, 1, 1, tank_angle, tint);
  // The tracks keep their steel colour whatever the paint of the hull.
  c.sprite(a.sprite("spr_tank_tracks"), 0, self.x, self.y, 1, 1, tank_angle);
}

void burst_into_wreck_smoke(Game& game, double x, double y) {
  fx::effect(game, fx::Effect::Flare, fx::Size::Large, x, y - 8, make_color_rgb(255, 170, 60));
  fx::effect(game, fx::Effect::Smoke, fx::Size::Large, x, y - 6, make_color_rgb(72, 68, 64));
}

AmmoMap* tank::ammo() const {
  // Looked up on each call, so callers must handle null once the controller is gone.
  auto* c = game().find_as<cannoncontroller>(controller);
  return c ? &c->ammo : nullptr;
}

void tank::on_create() {
  Globals& g = globals(*this);
  controller = g.creator;
  if (auto* c = game().find_as<cannoncontroller>(controller)) {
    name = c->name;
    tint = c->tank_color;
  }
  weapon = "ss";
  givepoints(game(), 1200, controller, "battle_start");
  x = std::floor(80 + rng().u(100));
  tank_angle = 0;
  maxdelay = 10;
  delay = 10;
  set_sprite("spr_tank");
  image_speed = 0;
  depth = 0;
}

void tank::on_step() {
  Game& g = game();
  const tanksol* l = g.first<tanksol>();
  const tanksag* r = g.first<tanksag>();
  // A missing probe is replaced by a point 14 px to its side at the tank's own height, so with
  // neither the tilt is 0.
  settle_on_ground(*this, tank_angle, l ? l->x : x - 14, l ? l->y : y, r ? r->x : x + 14, r ? r->y : y);
  ground_y = find_ground(g, x);

  Globals& gl = globals(*this);
  const InputState& in = input();
  // Only a touch that went down on no control aims: a press on a key of the bar, the
  // gauge, the list or the pause panel is that control's alone.
  if (in.held && g.touch_owner() == noone && in.x < x + 200 && in.y > y - 200 && in.y < y + 10 &&
      !g.exists<aim_blocker>())
    gl.angle = point_direction(gl.gun_x, gl.gun_y, in.x, in.y);

  // Desktop keys: no turn, budget or edge checks.
  if (in.key(Key::Left)) x -= 1;
  if (in.key(Key::Right)) x += 1;
  if (in.key_hit(Key::T)) gl.turn = 1;

  // A `delay` of 0 climbs back to 10 in ten steps and stays there, which shows barrel frame 9 at
  // rest.
  if (delay < maxdelay) ++delay;
}

void tank::on_draw() {
  Game& g = game();
  Globals& gl = globals(*this);
  // The gun point is published while drawing: every player shot and the touch aim start there.
  gl.gun_x = x + lengthdir_x(14, tank_angle + 90);
  // At tilt 0 the direction is 90, straight up, which puts the gun point at (x, y - 14).
  gl.gun_y = y + lengthdir_y(14, tank_angle + 90);
  draw_tank_body(*this, tank_angle, gl.gun_x, gl.gun_y, gl.angle, delay, tint);
  const bool quiet = ready(g);
  Canvas& c = canvas();
  if (gl.turn == 1 && quiet) c.sprite(assets().sprite("spr_crosshair"), 0, gl.gun_x, gl.gun_y, 1, 1, gl.angle, c_red);
  if (quiet && gl.turn == 1 && gl.aturn == 1) {
    c.sprite(assets().sprite("spr_arrow"), arrow_frame_, x, y - 105);
    arrow_frame_ += 1;
  }
  // A held touch hides the arrow from the next frame on, even if it does not aim.
  if (input().held) gl.aturn = 0;
}

void tank::on_destroy() {
  fx::effect(game(), fx::Effect::Ring, fx::Size::Medium, x, y, c_red);
  burst_into_wreck_smoke(game(), x, y);
}

// x is set first because the ground is sampled at the new x; with no tank both become 0.
void tanksol::on_step() {
  const tank* t = game().first<tank>();
  x = t ? t->x - 14 : 0;
  y = t ? find_ground(game(), x) : 0;
}

void tanksag::on_step() {
  const tank* t = game().first<tank>();
  x = t ? t->x + 14 : 0;
  y = t ? find_ground(game(), x) : 0;
}

}  // namespace korv
