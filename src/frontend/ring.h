// A small white ring that widens and fades where a settings control was touched.
#pragma once
#include "runtime/instance.h"

namespace korv {

class touch_ring : public Instance {
 public:
  int life = 0;
  void on_create() override;
  void on_step() override;
  void on_draw() override;

  static constexpr int kFrames = 18;
};

}  // namespace korv
