// Rollers: shells that, once down, roll along the hillside a pixel a frame and explode
// where the slope turns: Roller Up climbs to the hilltop, Roller Down runs to the valley.
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// Each frame, with ground_y and slope_y under it: on or below the ground it is set on the
// surface at speed 0.8 and steps a pixel uphill (RollerUp) or downhill (RollerDown),
// remembering which way (`kontrol`: it rolled because slope_y < 0, `kontrol1`: > 0). It
// explodes (`explation`, size2, a shake) when the slope no longer leads its way, and on
// a tank or the base strip; each test that holds makes its own explosion. Wind drift; the
// blue ribbon until it first rolls.
//
// It has no standard bounds. Off the field's sides the hillside reads flat, where one that
// never rolled would lie for ever: leaving the field in flight removes it silently, and
// one that rolls over the edge explodes there; and one that lies kRestFrames in a row on
// level ground (slope_y exactly 0) with nothing to move it goes off where it lies, so the
// turn always moves on.
class roller_base : public weapon_body {
 public:
  static constexpr int kRestFrames = 180;
  double slope_y = 0;
  bool kontrol = false, kontrol1 = false;
  int resting = 0;  // frames in a row on level ground
  fx::Trail ribbon{16, 6, c_blue, 1, 1};

  void on_step() override;
  void on_draw() override;

 protected:
  int uphill_ = 1;  // +1 RollerUp, -1 RollerDown
 private:
  void explode();
};
class RollerUp : public roller_base {
 public:
  void on_create() override;
};
class RollerDown : public roller_base {
 public:
  void on_create() override;
};

void register_roller_kinds(KindTable& table);

}  // namespace korv
