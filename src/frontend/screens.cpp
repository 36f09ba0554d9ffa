#include "frontend/screens.h"

namespace korv {

void install_screens(Game& game) {
  game.add_screen("placeholder", [](Game&) {});
}

}  // namespace korv
