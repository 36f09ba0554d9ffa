#include "art/art.h"

namespace korv::art {

void paint_terrain_sprites(Assets&) {}

}  // namespace korv::art
