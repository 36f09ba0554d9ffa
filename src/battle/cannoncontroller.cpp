#include "battle/cannoncontroller.h"

#include "battle/globals.h"

namespace korv {

// Interim: the battle work completes both handlers (starting stock, spawning the tank).
void cannoncontroller::on_create() {
  persistent = true;
  globals(*this).creator = id();
}

void cannoncontroller::on_screen_start() {}

}  // namespace korv
