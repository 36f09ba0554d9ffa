// In a match of two people on one device: as the turn passes (at the start of each battle
// and each time the input goes over to the other person), a plate under the round panel
// names the person whose turn it is, beside a little tank in their colour, for a moment.
#pragma once
#include "runtime/instance.h"

namespace korv {

class turn_banner : public Instance {
 public:
  static constexpr int kShowFrames = 110;  // fully shown for the first 80, then fading

  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  int side_ = -1;   // the side last named
  int frames_ = 0;  // frames since it was named
};

}  // namespace korv
