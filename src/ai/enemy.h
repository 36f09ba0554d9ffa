// The computer's tank `enemy` and its probes `enemysol`, `enemysag`. This file holds its
// body: creation values, ground contact, tilt, recoil, gun point and drawing. The aiming
// (the sweep, the fallback lob and the after-shot steps) uses the fields below.
#pragma once

#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

class enemy : public Instance {
 public:
  Color tint = c_red;      // one of six colours, chosen at creation
  double tank_angle = 0;
  int time = 360;          // countdown of the current sweep
  int time2 = 0;           // sweeps that ran out this turn
  double grav = 0.04;      // gravity of sweep shots and of the path test
  double offset = 10;      // distance from the gun point at which a sweep shot starts
  double sapma = 0;        // current aim deviation
  int delay = 10, maxdelay = 10;
  double gun_ex = 0, gun_ey = 0;  // the gun point, recomputed each drawn frame
  double ground_y = 0;

  void on_create() override;  // x one of 750/720/680/600, colour, dir 100, pwr 5.2, +1200 to money2
  void on_step() override;    // ground contact, recoil
  void on_draw() override;    // gun point, barrel, hull, crosshair, arrow, question mark
  void on_destroy() override; // ring

  // --- aiming (ai/enemy_aim.h): the turn clock runs in on_step, the sweep in on_draw ---
  void on_alarm(int index) override;  // 0: rest aim and wind latch after a shot; 1: camera levels

 private:
  double arrow_frame_ = 0;
};

class enemysol : public Instance {
 public:
  void on_create() override { visible = false; }
  void on_step() override;
};
class enemysag : public Instance {
 public:
  void on_create() override { visible = false; }
  void on_step() override;
};

}  // namespace korv
