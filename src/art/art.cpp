#include "art/art.h"

#include "art/heap.h"
#include "art/painter.h"

namespace korv::art {

const std::vector<void (*)(Assets&)>& start_sprite_steps() {
  static const std::vector<void (*)(Assets&)> steps = {paint_common_sprites,   paint_battle_sprites,
                                                       paint_terrain_sprites,  paint_controls_sprites,
                                                       paint_arsenal_sprites,  paint_pause_sprites};
  return steps;
}

void paint_start_sprites(Assets& a) {
  // Each step hands its painters' scratch planes back as it ends, so no step holds the
  // planes of the steps before it on top of its own.
  for (auto* step : start_sprite_steps()) {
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
  // Made on a game's thread in the middle of play: nothing of it stays behind.
  auto tidily = [](void (*paint)(Assets&)) {
    return [paint](Assets& x) {
      paint(x);
      Painter::release_scratch();
      return_freed_memory();
    };
  };
  // Made ahead in this order: the menu's texts, its sounds and tune, then the battle's.
  leave_fonts_to_first_use(a, raster);
  for (const SoundMaker& s : sound_makers()) a.add_sound_on_first_use(s.name, s.make);
  for (auto* step : start_sprite_steps()) a.add_unlisted_on_first_use(tidily(step));
  for (const ArtGroup& g : groups_on_first_use()) a.add_on_first_use(g.sprites, g.fonts, tidily(g.paint), g.kept);
}

}  // namespace korv::art
