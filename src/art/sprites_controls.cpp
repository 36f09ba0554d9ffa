#include "art/art.h"

namespace korv::art {

void paint_controls_sprites(Assets&) {}

}  // namespace korv::art
