/*
 * Runs two families of bombs that bounce, wait on alarm 0 and then replace themselves with shells
 * of the next kind. fly moves the body and reports when it is gone, after which a step must do
 * nothing more; otherwise contact decides between a bounce and a final explosion. The next kind,
 * and the angle between shells, are fields that derived classes change in on_create, so one
 * on_alarm serves both stages of a family.
 */
#include "arsenal/splitters.h"

#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "battle/turn.h"
#include "runtime/audio.h"

namespace korv {

// --- Splitter Bomb, Splitter Tree ---

void splitter_bomb::on_create() {
  set_sprite("spr_splitter_bomb");
  image_speed = 0;
}

void splitter2_bomb::on_create() {
  // The base setup runs first, so the sprite set below replaces the Splitter Bomb's.
  splitter_bomb::on_create();
  set_sprite("spr_splitter2_bomb");
  releases_ = "splitter_bomb";
  spread_ = 6;
}

void splitter_bomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    set_hspeed(0);
    set_vspeed(-3);
    audio().play("snd_bounce");
    alarm[0] = 10;
  }
  wind_drift(*this);
}

void splitter_bomb::on_alarm(int) {
  destroy();
  shoot(game(), releases_, x, y, 90 - spread_, 2.5);
  shoot(game(), releases_, x, y, 90 + spread_, 2.5);
}

void splitter_bomb::on_draw() {
  trailball(game(), x, y, c_blue);
  draw_flying(*this);
}

void splitter::on_create() {
  set_sprite("spr_splitter");
  image_speed = 0;
}

void splitter::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    destroy();
    audio().play("explation");
    blast(game(), "size2_explosion", x, y);
    return;
  }
  wind_drift(*this);
}

void splitter::on_draw() {
  trailball(game(), x, y, c_blue);
  draw_flying(*this);
}

// --- Super Splitter ---

void super_splitter::on_create() {
  set_sprite("spr_super_splitter");
  image_speed = 0;
  image_blend = c_blue;
}

void spp::on_create() {
  super_splitter::on_create();
  set_sprite("spr_spp");
  // Only the next kind and the angle differ; step and alarm are inherited, so this stage bounces
  // and splits in three as well.
  next_ = "splt";
  offset_ = 4;
}

void super_splitter::on_step() {
  trailes(game(), x, y);
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    audio().play("explation");
    blast(game(), "size1_explosion", x, y);
    set_hspeed(0);
    set_vspeed(-3);
    kontrol = 1;
  }
  if (kontrol == 1) {
    // Moving on to 2 lets the alarm run down; staying at 1 would set it back to 20 every frame. A
    // new contact returns kontrol to 1 and restarts the wait.
    alarm[0] = 20;
    kontrol = 2;
  }
  wind_drift(*this);
}

void super_splitter::on_alarm(int) {
  destroy();
  const double d = direction(), s = speed();
  // With d at 80 the Super Splitter fires at 90, 80 and 70 degrees, and spp at 84, 80 and 76.
  for (double a : {offset_, 0.0, -offset_}) shoot(game(), next_, x, y, d + a, s);
}

void splt::on_create() {
  set_sprite("spr_splt");
  image_speed = 0;
  image_blend = c_blue;
}

void splt::on_step() {
  trailes(game(), x, y);
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    destroy();
    audio().play("explation");
    blast(game(), "size1_explosion", x, y);
    return;
  }
  wind_drift(*this);
}

void register_splitter_kinds(KindTable& table) {
  table.add<splitter_bomb>("splitter_bomb");
  table.add<splitter2_bomb>("splitter2_bomb");
  table.add<splitter>("splitter");
  table.add<super_splitter>("super_splitter");
  table.add<spp>("spp");
  table.add<splt>("splt");
}

}  // namespace korv
