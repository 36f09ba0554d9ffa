/*
 * Hands control to the game's next screen when first stepped.
 */
#include "frontend/startup.h"

namespace korv {

void startup::on_step() { game().next_screen(); }

void build_startup(Game& game) { game.create<startup>(0, 0); }

}  // namespace korv
