// The stand-in first screen: sky, sprites, text in the game's fonts and a sound on touch,
// showing the drawing and sound pipeline end to end until the start-up screens exist.
#pragma once
#include "runtime/game.h"

namespace korv {

void build_placeholder(Game& game);

}  // namespace korv
