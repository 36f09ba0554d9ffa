/*
 * Runs a bomb that explodes and hops several times, a variant that also shoots, and the bullet it
 * fires. bouncy_bomb owns the cycle of contact, explosion and hop; crazy_bouncy changes it through
 * hop() and `drifts_`, then adds its gun after the base step. Each timer has its own alarm: 0 for
 * contact, 1 for the gun.
 */
#include "arsenal/bouncers.h"

#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "battle/launch.h"
#include "battle/tank_body.h"
#include "runtime/audio.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

// --- Bounce Bomb ---

void bouncy_bomb::on_create() {
  set_sprite("spr_bouncy_bomb");
  image_speed = 0;
}

void bouncy_bomb::on_step() {
  trail(game(), x, y);
  if (fly(*this) == Flight::Gone) return;
  if (contact && fall == 1) {
    audio().play("explation");
    blast(game(), "size1_explosion", x, y);
    // `bo` counts this explosion too: 5, 4, 3 and 2 lead to a hop, and 1 ends the bomb. It drops
    // before hop(), which therefore sees 4, 3, 2, 1.
    if (bo >= 2) {
      --bo;
      // Until alarm 0 sets this back to 1, a bomb still touching the ground cannot explode again
      // on the very next frame.
      fall = 0;
      hop();
      alarm[0] = 10;
    } else {
      bo = 0;
      set_speed(0);
      destroy();
      return;
    }
  }
  if (drifts_) wind_drift(*this);
}

void bouncy_bomb::hop() {
  set_hspeed(0);
  set_vspeed(-2);
}

void bouncy_bomb::on_alarm(int index) {
  if (index == 0) fall = 1;
}

// --- Bounce Gun ---

void crazy_bouncy::on_create() {
  bouncy_bomb::on_create();
  set_sprite("spr_crazy_bouncy");
  drifts_ = true;
}

void crazy_bouncy::hop() {
  Random& r = rng();
  const double up = -1 - r.u(2);
  double side = 0;
  switch (bo) {  // explosions left after this one: 4 after the first, 1 after the fourth
    case 4: side = r.u(1); break;
    case 3: side = -0.4; break;
    case 2: side = -r.u(0.4); break;
    default: side = r.u(0.4); break;
  }
  set_vspeed(up);
  set_hspeed(side);
}

void crazy_bouncy::on_step() {
  bouncy_bomb::on_step();
  // The base step may have destroyed the bomb, hence the alive() test; y grows downwards, so a
  // positive vspeed is a fall.
  if (!alive() || vspeed() <= 0 || control != 1) return;
  Game& g = game();
  const Instance* target = nullptr;
  for (int side : {kLeft, kRight}) {
    const tank_body* t = body_of(g, side);
    if (t && point_distance(x, y, t->x, t->y) < 180) {
      target = t;
      // The first tank in range wins, not the nearest: with the left one at 170 px and the right
      // one at 20, the left is shot at.
      break;
    }
  }
  if (!target) return;
  audio().play("snd_shot");
  control = 0;
  alarm[1] = 30;
  g.create<shooter>(x, y)->motion_set(point_direction(x, y, target->x, target->y), 3);
}

void crazy_bouncy::on_alarm(int index) {
  // Without the base call `fall` would stay 0 after the first hop and no later contact would
  // count.
  bouncy_bomb::on_alarm(index);
  if (index == 1) control = 1;
}

// --- shooter ---

void shooter::on_create() {
  set_sprite("spr_shooter");
  image_speed = 0;
}

void shooter::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (ground_strip_contact(*this, ground_y)) {
    destroy();
    audio().play("snd_expkisa");
    blast(g, "size10_explosion", x, y);
  }
  if (tank_met(*this, kRight) || tank_met(*this, kLeft)) {
    destroy();
    audio().play("boomshot");
    blast(g, "size10_explosion", x, y);
  }
}

void register_bouncer_kinds(KindTable& table) {
  table.add<bouncy_bomb>("bouncy_bomb");
  table.add<crazy_bouncy>("crazy_bouncy");
  table.add<shooter>("shooter");
}

}  // namespace korv
