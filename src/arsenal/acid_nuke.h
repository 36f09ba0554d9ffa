// Acid Bomb ("ab") and Smale Nuke ("sn").
//
// - acid_bomb: standard flight, dripping acid. Where it touches down it stays (speed and
//   gravity 0), counting its frames of contact: blast ticks of radius 30 (power 2) at 60,
//   120 and 180, `snd_bounce` with a tick when it sits in a tank; gone at 240 frames of
//   contact or 1000 frames of life, whichever comes first, in grey smoke. No crater.
// - small_nuke: standard flight with a rising yellow glow; on contact `explation` and a nuke.
// - nuke: the flash. It lights the whole view, fading 0.005 a frame; at its 100th frame a
//   hidden size4 explosion and a shake at its position, and it is gone.
#pragma once
#include "arsenal/contact_bomb.h"

namespace korv {

class KindTable;

class acid_bomb : public missile_parent {
 public:
  double pwr = 2;
  int rest = 0;     // frames spent in contact
  int kontrol = 0;  // frames of life
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_destroy() override;

 private:
  Handle drip_ = noone;
};

class small_nuke : public contact_bomb {
 public:
  void on_create() override;
  void on_destroy() override;

 private:
  void on_contact() override;
  void in_flight() override;
  Handle glow_ = noone;
};

class nuke : public other_projectile {
 public:
  double alpha = 1;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;
};

// The full-view flash of the nuke and the lightning: a rectangle over the view and 100 px
// beyond it in `wash` added to the scene at `alpha`, then a disc of radius 40 at (x, y)
// shading from `centre` to `rim` at `alpha` + 0.05.
void draw_screen_flash(Instance& self, double alpha, Color wash, Color centre, Color rim);

void register_acid_nuke_kinds(KindTable& table);

}  // namespace korv
