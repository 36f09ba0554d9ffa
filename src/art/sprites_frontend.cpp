#include "art/art.h"

namespace korv::art {

void paint_frontend_sprites(Assets&) {}

}  // namespace korv::art
