#include "art/art.h"

#include "art/heap.h"
#include "art/painter.h"

namespace korv::art {

void paint_start_sprites(Assets& a) {
  // Each step hands its painters' scratch planes back as it ends, so no step holds the
  // planes of the steps before it on top of its own.
  for (auto* step : {paint_common_sprites, paint_battle_sprites, paint_terrain_sprites, paint_controls_sprites,
                     paint_arsenal_sprites, paint_pause_sprites}) {
    step(a);
    Painter::release_scratch();
  }
}

const std::vector<ArtGroup>& groups_on_first_use() {
  static const std::vector<ArtGroup> all = [] {
    std::vector<ArtGroup> v;
    for (auto* part : {frontend_groups, between_groups, title_groups})
      for (ArtGroup& g : part()) v.push_back(std::move(g));
    return v;
  }();
  return all;
}

void build_all(Assets& a, const FontRasterizer& raster) {
  build_fonts(a, raster);
  synth_sounds(a);
  paint_start_sprites(a);
  for (const ArtGroup& g : groups_on_first_use())
    a.add_on_first_use(g.sprites, g.fonts, [paint = g.paint](Assets& x) {
      paint(x);
      // Painted on a game's thread in the middle of play: nothing of it stays behind.
      Painter::release_scratch();
      return_freed_memory();
    });
  return_freed_memory();
}

}  // namespace korv::art
