#include "art/art.h"

namespace korv::art {

void paint_common_sprites(Assets&) {}

}  // namespace korv::art
