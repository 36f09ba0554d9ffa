// The battle screen `room_game`.
#pragma once
#include "runtime/game.h"

namespace korv {

// Creates the battle's objects in their order (Settings before ground).
void build_room_game(Game& game);

}  // namespace korv
