// A person driving a tank: the control bar and the selector act for the tank of the side
// whose input the frame is (Game::input_side), and so does the touch near it. Nothing here
// asks where the input comes from: a person on this device, the autoplay, or another device.
//
// The player's tank is always driven so; the right-hand tank is, when a second person plays
// it. A computer match has one person, and every frame's input is theirs.
#pragma once
#include "battle/tank_body.h"
#include "runtime/instance.h"

namespace korv {

// While an instance of a kind derived from aim_blocker exists (the weapon selector),
// touches do not re-aim the gun.
class aim_blocker : public Instance {};

class person_driver : public driver {
 public:
  bool person() const override { return true; }
  // While the input is the side's: a touch above and near the tank (on its open side: to the
  // right of the player's, mirrored for the right-hand one) that went down on no control aims
  // the gun at it, at any time; the arrow keys nudge the tank and T gives its side the turn
  // (desktop keys, without turn, budget or edge checks; not in an online duel's match).
  void step(tank_body& body) override;
  // The crosshair on the side's quiet turn; the turn arrow over the tank until its person
  // first touches the screen in that turn.
  void draw(tank_body& body) override;

 private:
  double arrow_frame_ = 0;
};

}  // namespace korv
