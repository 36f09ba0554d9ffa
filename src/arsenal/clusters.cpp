/*
 * Carries two bombs that scatter the same bomblet, one in flight and one on landing. The bomblet
 * leaves its whole update to bomblet_step, while both bombs start with fly() and pass object164 by
 * name to shoot().
 */
#include "arsenal/clusters.h"

#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "battle/turn.h"
#include "runtime/audio.h"

namespace korv {

void cluster_bomb::on_create() {
  set_sprite("spr_cluster_bomb");
  image_speed = 0;
}

void cluster_bomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    audio().play("explation");
    destroy();
    blast(game(), "size2_explosion", x, y);
  }
  if (vspeed() > 1) {
    destroy();
    audio().play("snd_shot");
    // Read once, so that all five share the bomb's last heading and speed: with d at 300 they
    // leave at 300, 294, 288, 306 and 312.
    const double d = direction(), s = speed();
    for (double a : {0.0, -6.0, -12.0, 6.0, 12.0}) shoot(game(), "object164", x, y, d + a, s);
  }
  // Neither branch above returns, so this test keeps a bomb that has landed or split from
  // drifting.
  if (alive()) wind_drift(*this);
}

void cluster_bomb::on_draw() {
  trailball(game(), x, y, c_red);
  draw_flying(*this);
}

void object164::on_create() {
  set_sprite("spr_object164");
  image_speed = 0;
}

void object164::on_step() { bomblet_step(*this); }

void object164::on_draw() {
  trailball(game(), x, y, c_red);
  draw_flying(*this);
}

void cluster2_bomb::on_create() {
  set_sprite("spr_cluster2_bomb");
  image_speed = 0;
}

void cluster2_bomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    destroy();
    audio().play("explation");
    blast(game(), "size2_explosion", x, y);
    // The bomblets start 5 px higher than the bomb, which is itself in contact here.
    shoot(game(), "object164", x - 1, y - 5, 110, 2);
    shoot(game(), "object164", x, y - 5, 87, 2);
    shoot(game(), "object164", x + 1, y - 5, 80, 2);
    return;
  }
  wind_drift(*this);
}

void cluster2_bomb::on_draw() {
  trailball(game(), x, y, c_red);
  draw_flying(*this);
}

void register_cluster_kinds(KindTable& table) {
  table.add<cluster_bomb>("cluster_bomb");
  table.add<object164>("object164");
  table.add<cluster2_bomb>("cluster2_bomb");
}

}  // namespace korv
