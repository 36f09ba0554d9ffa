// The computer driving the right-hand tank. During its quiet turn it lowers the barrel
// 0.1 degree a frame until a shell's path would pass through the player's tank, sweeps
// again with more power if the first sweep finds nothing, and falls back on a lob computed
// straight at the player's tank; each shot takes a weapon from its own stock (enemy_per).
// Its aim is the match's `dir` and `pwr`. The tank's frame timers are its own: 0 puts the
// barrel back at rest 120 frames after a shot and lets the wind change; 1 levels the camera.
#pragma once
#include "battle/tank_body.h"

namespace korv {

class computer_driver : public driver {
 public:
  int time = 360;      // countdown of the current sweep
  int time2 = 0;       // sweeps that ran out this turn
  double grav = 0.04;  // gravity of sweep shots and of the path test
  double offset = 10;  // distance from the gun point at which a sweep shot starts
  double sapma = 0;    // current aim deviation, drawn afresh every frame

  // The creation values: the clock at 360 / 0, `dir` 100, `pwr` 5.2.
  explicit computer_driver(tank_body& body);
  bool person() const override { return false; }
  void step(tank_body& body) override;  // the hand's shake for this frame, then the turn clock
  // The crosshair and the turn arrow of its quiet turn, the question mark of its second
  // sweep; then the sweep's path test and its shot, once the gun point is known.
  void draw(tank_body& body) override;
  void alarm(tank_body& body, int index) override;

 private:
  void aim_draw(tank_body& body);  // the sweep: path test, barrel down 0.1 degree, a shot on a hit
  void sweep_shot(tank_body& body);
  void fallback_lob(tank_body& body, const tank_body& target);
  void after_shot(tank_body& body);

  double arrow_frame_ = 0;
};

// The computer's driver of a tank, or null when a person drives it.
computer_driver* computer_of(tank_body& body);

}  // namespace korv
