// The battle's sky: a vertical gradient, a soft sun, far hills and a few slow clouds,
// drawn behind everything else.
#pragma once
#include "runtime/instance.h"

namespace korv {

class battle_sky : public Instance {
 public:
  void on_create() override;
  void on_step() override;  // the clouds drift
  void on_draw() override;

 private:
  double drift_ = 0;
};

}  // namespace korv
