// The connection panel `internet`, centred on its position: a press on its left half
// ends the game, a press on its right half starts the current screen again. Silent.
//
// No screen places it: nothing in play needs a network connection (the banner simply
// stays away offline), so the game never stops a player for want of one.
#pragma once
#include "runtime/instance.h"

namespace korv {

class internet : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

}  // namespace korv
