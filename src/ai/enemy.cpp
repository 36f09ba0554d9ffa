/*
 * Runs the computer's tank frame by frame: it sits on the slope, aims through the enemy_aim
 * functions and is drawn with its turn markers. Two probe objects follow the tank 14 pixels to
 * either side and hold the ground height there, from which the step settles the hull. The draw
 * pass works out the gun point before it hands over to the aiming, so part of the aiming runs
 * while drawing.
 */
#include "ai/enemy.h"

#include <vector>

#include "ai/enemy_aim.h"
#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "player/tank.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

void enemy::on_create() {
  Random& r = rng();
  x = kScreenWidth - r.choose({50, 80, 120, 200});
  // Of its six colours, never the one the player chose: the two tanks always tell apart.
  auto* match = game().find_as<cannoncontroller>(globals(*this).creator);
  std::vector<Color> paints;
  for (Color c : {c_red, c_blue, c_yellow, c_fuchsia, c_green, c_aqua})
    if (!match || !(c == match->tank_color)) paints.push_back(c);
  // At most one of the six colours was left out, so the list is never empty and the modulus never
  // zero.
  tint = paints[r.raw() % paints.size()];
  if (match) match->enemy_color = tint;
  tank_angle = 0;
  time = 360;
  time2 = 0;
  grav = 0.04;
  offset = 10;
  sapma = 0;
  delay = maxdelay = 10;
  Globals& g = globals(*this);
  g.dir = 100;
  g.pwr = 5.2;
  givepoints1(game(), 1200, g.creator, "battle_start");
  set_sprite("spr_tank");
  image_speed = 0;
  depth = 0;
}

void enemy::on_step() {
  Game& g = game();
  const enemysol* l = g.first<enemysol>();
  const enemysag* r = g.first<enemysag>();
  // A missing probe is replaced by the tank's own height 14 pixels out on that side.
  settle_on_ground(*this, tank_angle, l ? l->x : x - 14, l ? l->y : y, r ? r->x : x + 14, r ? r->y : y);
  ground_y = find_ground(g, x);
  if (delay < maxdelay) ++delay;
  enemy_aim_step(*this);
}

void enemy::on_draw() {
  Game& g = game();
  Globals& gl = globals(*this);
  // Offset at right angles to the hull, so the gun point leans with the slope.
  gun_ex = x + lengthdir_x(14, tank_angle + 90);
  gun_ey = y + lengthdir_y(14, tank_angle + 90);
  draw_tank_body(*this, tank_angle, gun_ex, gun_ey, gl.dir, delay, tint);
  const bool quiet = ready(g);
  Canvas& c = canvas();
  if (gl.turn == 0 && quiet) c.sprite(assets().sprite("spr_crosshair"), 0, gun_ex, gun_ey, 1, 1, gl.dir, c_white);
  if (quiet && gl.turn == 0 && gl.aturn == 0 && time2 == 0) {
    c.sprite(assets().sprite("spr_arrow"), arrow_frame_, x, y - 105);
    // Advances only in frames that show the arrow, so its animation resumes where it stopped.
    arrow_frame_ += 1;
  }
  if (time2 == 1) c.sprite(assets().sprite("spr_question"), 0, x, y);
  enemy_aim_draw(*this);
}

// --- aiming ---
void enemy::on_alarm(int index) { enemy_aim_alarm(*this, index); }

void enemy::on_destroy() {
  fx::effect(game(), fx::Effect::Ring, fx::Size::Medium, x, y, tint);
  burst_into_wreck_smoke(game(), x, y);
}

void enemysol::on_step() {
  const enemy* e = game().first<enemy>();
  x = e ? e->x - 14 : 1;
  // Uses the x just set, so the order matters; without a tank the probe waits at (1, 1).
  y = e ? find_ground(game(), x) : 1;
}

void enemysag::on_step() {
  const enemy* e = game().first<enemy>();
  x = e ? e->x + 14 : 1;
  y = e ? find_ground(game(), x) : 1;
}

}  // namespace korv
