#include "frontend/screens.h"

#include "battle/room_game.h"
#include "frontend/placeholder.h"

namespace korv {

void install_screens(Game& game) {
  game.add_screen("placeholder", build_placeholder);
  game.add_screen("room_game", build_room_game);
}

}  // namespace korv
