#include "art/art.h"

#include "art/heap.h"
#include "art/painter.h"

namespace korv::art {

void build_all(Assets& a, const FontRasterizer& raster) {
  build_fonts(a, raster);
  synth_sounds(a);
  // Each step hands its painters' scratch planes back as it ends, so no step holds the
  // planes of the steps before it on top of its own.
  for (auto* step : {paint_common_sprites, paint_battle_sprites, paint_terrain_sprites, paint_controls_sprites,
                     paint_arsenal_sprites, paint_between_sprites, paint_frontend_sprites, paint_title_sprites}) {
    step(a);
    Painter::release_scratch();
  }
  return_freed_memory();
}

}  // namespace korv::art
