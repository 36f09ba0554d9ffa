// The player's tank `tank` and its ground probes `tanksol` (left) and `tanksag` (right).
// The tank rests on the ground (or the base strip), falls into craters dug under it, tilts
// with the ground between its probes, publishes the gun point (`gun_x`, `gun_y`) each drawn
// frame, re-aims `angle` towards a touch near it and shows the recoil of the last shot.
// It carries no health: the player's health is `thealth`.
#pragma once
#include <string>

#include "arsenal/ammo.h"
#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

// The ground contact both tanks share: snap onto the ground and tilt from the probes, or
// rest on the strip level, or fall at 0.5 px per frame^2.
void settle_on_ground(Instance& self, double& tank_angle, double probe_lx, double probe_ly, double probe_rx,
                      double probe_ry);

// While an instance of a kind derived from aim_blocker exists (the weapon selector),
// touches do not re-aim the gun.
class aim_blocker : public Instance {};

class tank : public Instance {
 public:
  Handle controller = noone;  // the match controller (`creator`)
  std::string name;
  Color tint = c_red;
  std::string weapon = "ss";  // the selected weapon id
  double tank_angle = 0;      // hull tilt, degrees counter-clockwise
  int delay = 10;             // recoil frame counter, 0..maxdelay
  int maxdelay = 10;
  double ground_y = 0;

  // The controller's ammunition map (one stock for the whole match), or null.
  AmmoMap* ammo() const;

  void on_create() override;  // takes name, colour; +1200 to money; x = 80..179
  void on_step() override;    // ground contact, touch aim, keys, recoil
  void on_draw() override;    // gun point, barrel, hull, crosshair, turn arrow
  void on_destroy() override; // red ring

 private:
  double arrow_frame_ = 0;
};

class tanksol : public Instance {
 public:
  void on_create() override { visible = false; }
  void on_step() override;
};
class tanksag : public Instance {
 public:
  void on_create() override { visible = false; }
  void on_step() override;
};

// A destroyed tank's flash and the black smoke of its wreck, beside the ring each tank shows.
void burst_into_wreck_smoke(Game& game, double x, double y);

// Draws a tank body the way both tanks look: barrel at the gun point, hull at the origin.
void draw_tank_body(Instance& self, double tank_angle, double gun_x, double gun_y, double barrel_angle,
                    int delay, Color tint);

}  // namespace korv
