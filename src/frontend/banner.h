// The advertising banner: placed on a screen, it shows one banner of the advertising
// service when the device is online at that moment, and nothing otherwise. It never hides
// or moves the banner afterwards, and nothing else in the game depends on it.
#pragma once
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class banner : public Instance {
 public:
  static constexpr int kSizeType = 1;
  static constexpr double kX = 10, kY = 56;  // in the advertising service's screen coordinates

  void on_create() override;
};

}  // namespace korv
