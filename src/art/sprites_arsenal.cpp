/*
 * Adds the weapon sprites to one Assets, element bodies first, then shells.
 */
#include "art/art.h"

namespace korv::art {

void paint_arsenal_sprites(Assets& a) {
  paint_element_sprites(a);
  paint_shell_sprites(a);
}

}  // namespace korv::art
