// The game's art and sound, made in code (at start-up, or when a screen first needs it) and
// registered by name in Assets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/assets.h"

namespace korv::art {

// Rasterizes a TrueType face at `pt` points into a Font named `name` (platform/ provides it);
// `name_letters`: the font shows a typed name, so it carries Latin, Greek and Cyrillic too.
using FontRasterizer = std::function<Font(const std::uint8_t* data, std::size_t size, int pt,
                                          const std::string& name, bool name_letters)>;

// The start-up art: fonts, sounds and the sprites a battle needs (paint_start_sprites),
// then leaves every group of groups_on_first_use() to be painted when a game first looks
// up one of its sprites or fonts.
void build_all(Assets& a, const FontRasterizer& raster);

// A group of sprites (and fonts) that only some screens show, painted whole on first use.
// `paint` makes exactly the names listed; it may read the start-up art.
struct ArtGroup {
  const char* name;
  void (*paint)(Assets&);
  std::vector<std::string> sprites;
  std::vector<std::string> fonts;
};
const std::vector<ArtGroup>& groups_on_first_use();  // art.cpp: all of them, in this order
std::vector<ArtGroup> frontend_groups();              // sprites_frontend.cpp
std::vector<ArtGroup> between_groups();               // sprites_between.cpp
std::vector<ArtGroup> title_groups();                 // sprites_title.cpp

void build_fonts(Assets& a, const FontRasterizer& raster);  // fonts.cpp
// A font cut from a glyph strip (fonts.cpp): frame i of `strip` is the glyph of the i-th
// character of `chars` (UTF-8). Proportional glyphs are as wide as their painted columns,
// others as wide as a frame; `spacing` pixels follow each glyph. Characters not in `chars`
// draw nothing and measure 0. The strip's sheet becomes the font's atlas.
Font font_from_strip(Sprite strip, const std::string& chars, bool proportional, int spacing,
                     const std::string& name);
void synth_sounds(Assets& a);  // sounds.cpp: every effect, then the tunes
void synth_tunes(Assets& a);   // tunes.cpp: the menu and battle music loops

// The sprites painted at start-up, one painter per subsystem, each in its own file; the
// steps in build_all's order.
void paint_start_sprites(Assets& a);
void paint_common_sprites(Assets& a);    // sprites_common.cpp: placeholder, shared UI
void paint_battle_sprites(Assets& a);    // sprites_battle.cpp: tanks, shells, explosions, HUD
void paint_terrain_sprites(Assets& a);   // sprites_terrain.cpp
void paint_controls_sprites(Assets& a);  // sprites_controls.cpp: control bar, selector, weapon icons
void paint_arsenal_sprites(Assets& a);   // sprites_arsenal*.cpp: weapon bodies and their effects
void paint_element_sprites(Assets& a);   // sprites_arsenal_elements.cpp: fire, weather, acid, nuke, frogs, volcano, ricochets
void paint_shell_sprites(Assets& a);     // sprites_arsenal_shells.cpp: volleys, splitters, rollers, bouncers
void paint_pause_sprites(Assets& a);     // sprites_frontend.cpp: the battle's pause menu, at hand at once

}  // namespace korv::art
