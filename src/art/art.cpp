#include "art/art.h"

#include "art/painter.h"

namespace korv::art {

void build_all(Assets& a, const FontRasterizer& raster) {
  build_fonts(a, raster);
  synth_sounds(a);
  paint_common_sprites(a);
  paint_battle_sprites(a);
  paint_terrain_sprites(a);
  paint_controls_sprites(a);
  paint_arsenal_sprites(a);
  paint_between_sprites(a);
  paint_frontend_sprites(a);
  paint_title_sprites(a);
  Painter::release_scratch();
}

}  // namespace korv::art
