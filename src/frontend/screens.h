// Every screen of the game, registered in the game's fixed order: start-up, title,
// main menu, settings (directly after the menu, its "previous screen" leads back there),
// setup, credits, battle, round results, store.
#pragma once
#include "runtime/game.h"

namespace korv {

void install_screens(Game& game);

}  // namespace korv
