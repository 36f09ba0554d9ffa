// Lightning ("lb2"): 30 frames after the bomb comes to rest, a bolt from the top of the
// screen, a long flash, and a hidden size4 explosion 110 frames after the bolt.
//
// - lightning2_bomb: standard flight leaving blue puffs. On contact it stops and hides,
//   and from its first contact on it counts `sayac` every frame, so one that the wind
//   drifts off its resting place still strikes; at 30 it makes a lightning_bolt there.
// - lightning_bolt: `snd_lightning`; a flickering bolt redrawn every frame from its
//   position to (x - 50 + u(100), 0); the flash after 10 frames; gone after 30 to 39.
// - light: the flash, fading 0.005 a frame over the whole view; a shake at its 20th frame,
//   a hidden size4 explosion at its 100th, gone at its 180th.
// - lightninge: draws one jagged bolt.
#pragma once
#include "arsenal/contact_bomb.h"
#include "runtime/random.h"

namespace korv {

class KindTable;
class Canvas;

class lightning2_bomb : public missile_parent {
 public:
  int sayac = 0;  // frames counted since its first contact
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  bool landed_ = false;
};

class lightning_bolt : public other_projectile {
 public:
  double strikex = 0, strikey = 0;
  void on_create() override;
  void on_alarm(int index) override;  // 0: gone; 1: the flash
  void on_draw() override;

 private:
  Random look_;  // the bolt's jitter, apart from the game's random source
};

class light : public other_projectile {
 public:
  double alpha = 1;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;  // 0: shake; 1: the blast; 2: gone
  void on_draw() override;
};

// One bolt from (x1, y1) to (x2, y2): vertices every `step` px, each up to jitter / 2 px to
// either side, a glowing disc of radius `step` at each and blue lines of random
// saturation between them.
void lightninge(Canvas& c, Random& rng, double x1, double y1, double x2, double y2, double step, double jitter);

void register_lightning_kinds(KindTable& table);

}  // namespace korv
