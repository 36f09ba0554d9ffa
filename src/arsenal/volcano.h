// Volcano Bomb ("fb2"): a volcano where it lands sprays 26 lava blobs in three bursts.
//
// - firework2_bomb: standard bounds, wind, arrow and rotated image, leaving puffs of five
//   festive colours. It makes its volcano on the terrain (1 px into it), 30 px over a tank
//   it strikes, or on the base strip: one for each of these that holds in a frame.
// - emitter: the volcano, 87 frames: `gunshot` and a burst at 1, 39 and 77 frames, of 8, 8
//   and 10 blobs, one a frame at x + u(4).
// - lava: a blob thrown up at 86 to 95 degrees, 3 to 4 px a frame, gravity 0.05, drifting
//   with the wind; it cools through its animation and keeps the last image. It touches
//   nothing while still rising out of its volcano; on contact falling back, `snd_shot` and a
//   size10 explosion.
#pragma once
#include "arsenal/contact_bomb.h"

namespace korv {

class KindTable;

class firework2_bomb : public missile_parent {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

class emitter : public other_projectile {
 public:
  int spraying = 0;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;

 private:
  int step_ = 0;  // the next step of the timer chain
};

class lava : public missile_parent {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_animation_end() override;
};

void register_volcano_kinds(KindTable& table);

}  // namespace korv
