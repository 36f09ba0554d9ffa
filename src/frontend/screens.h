// Every screen of the game, registered in the game's fixed order.
#pragma once
#include "runtime/game.h"

namespace korv {

void install_screens(Game& game);

}  // namespace korv
