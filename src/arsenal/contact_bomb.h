// The common flight of the element weapons' bombs: the standard update of a shell with the
// kind's own contact action in place of the explosion.
//
//   each frame: height under x; removed silently outside the standard bounds; on full
//   contact on_contact() and nothing more this frame; otherwise in_flight(), then wind drift.
//   drawing: the rotated image and the off-screen arrow.
#pragma once
#include "battle/projectile.h"

namespace korv {

class contact_bomb : public missile_parent {
 public:
  void on_step() override;
  void on_draw() override;

 protected:
  virtual void on_contact() = 0;  // the body has struck the terrain, a tank or the strip
  virtual void in_flight() {}     // every frame of flight, before the wind drift
};

}  // namespace korv
