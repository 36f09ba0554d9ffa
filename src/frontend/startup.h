// The start-up screen: it only passes on, in its first frame, to the next screen of the
// game's order (the title animation).
#pragma once
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class startup : public Instance {
 public:
  void on_step() override;
  void on_draw() override {}
};

void build_startup(Game& game);

}  // namespace korv
