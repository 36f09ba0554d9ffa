#include "art/art.h"

namespace korv::art {

void paint_arsenal_sprites(Assets&) {}

}  // namespace korv::art
