// Fire Bomb ("fi") and Fire Bomb II ("fi2"): bombs that burn instead of exploding.
//
// - fire_bomb: a glowing bomb on the standard flight; on contact `explation` and a
//   fire_effect where it struck. Its removal, for any cause, shows a small red ring.
// - fire_effect: the fire. Blast ticks (power 1.3) at frames 1 (radius 40), 60, 120 (30)
//   and 180 (40), a red ring with each; its crater (radius 20, flex 8) from frame 180 until
//   it goes out at frame 240 in silver smoke.
// - fire2_bomb: passes through tanks, red ribbon trail; every frame it touches the terrain
//   or the base strip it burns there, counting `kontrol` and throwing up one flame_bomb;
//   it goes after 240 frames of burning. `kontrol` and `kontrol1` start at 0 with it.
// - flame_bomb: a rising, fading flame (additive disc, power 2). A flame inside a tank at
//   burning frame 60, 120 or 180 deals that frame's tick, counted in `kontrol1`; a missed
//   tick blocks the later ones, so a Fire Bomb II deals at most three.
#pragma once
#include "arsenal/contact_bomb.h"
#include "terrain/display.h"

namespace korv {

class KindTable;

class fire_bomb : public contact_bomb {
 public:
  void on_create() override;
  void on_destroy() override;

 private:
  void on_contact() override;
  void in_flight() override;
  Handle glow_ = noone;
};

class fire_effect : public other_projectile, public CraterPoster {
 public:
  double pwr = 1.3;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;  // the flames, over their flashes
  void on_destroy() override;

 private:
  Handle flashes_ = noone;  // the flashes' own system, just beneath the flames
};

class fire2_bomb : public missile_parent {
 public:
  fire2_bomb();
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  void burn(double at_y);
};

class flame_bomb : public other_projectile {
 public:
  double pwr = 2;
  double alpha = 1;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

void register_fire_kinds(KindTable& table);

}  // namespace korv
