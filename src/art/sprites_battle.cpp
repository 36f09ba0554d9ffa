#include "art/art.h"

namespace korv::art {

void paint_battle_sprites(Assets&) {}

}  // namespace korv::art
