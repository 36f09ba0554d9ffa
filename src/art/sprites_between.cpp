#include "art/art.h"

namespace korv::art {

void paint_between_sprites(Assets&) {}

}  // namespace korv::art
