// Crazy Bounce ("bb2") and Grenade ("gb"): bombs that ricochet off the slopes.
//
// - slope_bounce: the vertical speed becomes -s / 2.5 (s the speed at contact), then the
//   horizontal speed s' / 1.5 (s' the speed after that) away from the rising side: to the
//   left where the terrain climbs to the right, to the right where it falls. On a cell with
//   no slope at all the velocity is left as it was.
// - bounce2bomb: upright, 0.7 size, green, leaving after-images. A size1 explosion at each
//   ground hit at 1 px a frame or more; on a tank or the strip it bounces up with one size1
//   explosion per run of such hits; slower at a contact it rests, flickering red, green and
//   yellow, and after 30 frames of rest ends in a size2 explosion. A 600-frame fuse ends it
//   in a size1 explosion in any case.
// - grenade_bomb: a five-second fuse (`time` = 5, 300 frames) that beeps at 240, 180, 120
//   and 60 frames left; spins with its horizontal speed; ricochets and comes to rest 2 px
//   over the ground. Its removal, by the fuse or by leaving the field, makes a size2
//   explosion and twelve grenade fragments where it is.
// - grenade: a fragment on the standard flight; a size1 explosion on contact.
// - trail_image: a still, fading copy of a body's sprite (`Trail`, `ObjTrail`).
#pragma once
#include "arsenal/contact_bomb.h"

namespace korv {

class KindTable;

// The slope bounce of a body that has just reached the terrain; `slope_y` is find_slope under it.
void slope_bounce(Instance& self, double slope_y);

class bounce2bomb : public missile_parent {
 public:
  int kontrol = 0;  // frames of rest, counted towards 30
  int degen = 1;    // 1 when a tank or strip hit may make its explosion
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;  // 0: the 600-frame fuse; 1: a tank or strip hit's explosion
  void on_draw() override;

 private:
  void rest();  // both speeds 0, no gravity, a new flicker colour, one more frame of rest
};

class grenade_bomb : public missile_parent {
 public:
  int time = 300;  // fuse, frames
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_destroy() override;
};

class grenade : public contact_bomb {
 public:
  void on_create() override;

 private:
  void on_contact() override;
};

class trail_image : public Instance {
 public:
  double subtract = 0, xGrow = 0, yGrow = 0, grow = 0, turn = 0;
  void on_step() override;
};

// Leaves an after-image of `self`: its sprite at its current image, in its colour. `Trail` and
// `ObjTrail` keep the game's names.
// NOLINTNEXTLINE(readability-identifier-naming)
trail_image* Trail(Instance& self, double alpha, double subtract, double yscale, double xscale, double xGrow,
                   double yGrow, double grow, double angle, double turn, double hspeed, double vspeed);
// One frame of an after-image: fades by `subtract` (gone below 0), grows, turns.
// NOLINTNEXTLINE(readability-identifier-naming)
void ObjTrail(trail_image& t);

void register_ricochet_kinds(KindTable& table);

}  // namespace korv
