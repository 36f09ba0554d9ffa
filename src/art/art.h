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

// Leaves the whole of the game's art and sound to be made when a game first asks for it
// (or ahead of need between frames, Assets::make_ahead): each font and each sound alone,
// kept once made; the sprites a battle needs (paint_start_sprites, step by step, kept);
// and every group of groups_on_first_use(), which a screen left behind lets go of. Nothing
// is made here, so the first screen pays only for what it shows.
void build_all(Assets& a, const FontRasterizer& raster);

// A group of sprites (and fonts) that only some screens show, painted whole on first use.
// `paint` makes exactly the names listed; it may read the start-up art.
struct ArtGroup {
  const char* name;
  void (*paint)(Assets&);
  std::vector<std::string> sprites;
  std::vector<std::string> fonts;
  bool kept = false;  // made ahead between frames, and never let go once made (Assets)
};
const std::vector<ArtGroup>& groups_on_first_use();  // art.cpp: all of them, in this order
std::vector<ArtGroup> frontend_groups();              // sprites_frontend.cpp
std::vector<ArtGroup> between_groups();               // sprites_between.cpp
std::vector<ArtGroup> title_groups();                 // sprites_title.cpp

void build_fonts(Assets& a, const FontRasterizer& raster);             // fonts.cpp: every font, now
void leave_fonts_to_first_use(Assets& a, const FontRasterizer& raster);  // fonts.cpp: each alone, kept
// A font cut from a glyph strip (fonts.cpp): frame i of `strip` is the glyph of the i-th
// character of `chars` (UTF-8). Proportional glyphs are as wide as their painted columns,
// others as wide as a frame; `spacing` pixels follow each glyph. Characters not in `chars`
// draw nothing and measure 0. The strip's sheet becomes the font's atlas.
Font font_from_strip(Sprite strip, const std::string& chars, bool proportional, int spacing,
                     const std::string& name);
// A sound by its name and what synthesizes it (the sound it makes has that name).
struct SoundMaker {
  const char* name;
  Sound (*make)();
};
const std::vector<SoundMaker>& sound_makers();  // sounds.cpp: every effect, then the tunes
std::vector<SoundMaker> tune_makers();          // tunes.cpp: the menu and battle music loops
void synth_sounds(Assets& a);                   // sounds.cpp: every sound, now

// The sprites a battle needs, one painter per subsystem, each in its own file; later steps
// read what earlier ones made.
const std::vector<void (*)(Assets&)>& start_sprite_steps();  // art.cpp: in this order
void paint_start_sprites(Assets& a);                          // every step, now
void paint_common_sprites(Assets& a);    // sprites_common.cpp: placeholder, shared UI
void paint_battle_sprites(Assets& a);    // sprites_battle.cpp: tanks, shells, explosions, HUD
void paint_terrain_sprites(Assets& a);   // sprites_terrain.cpp
void paint_controls_sprites(Assets& a);  // sprites_controls.cpp: control bar, selector, weapon icons
void paint_arsenal_sprites(Assets& a);   // sprites_arsenal*.cpp: weapon bodies and their effects
void paint_element_sprites(Assets& a);   // sprites_arsenal_elements.cpp: fire, weather, acid, nuke, frogs, volcano, ricochets
void paint_shell_sprites(Assets& a);     // sprites_arsenal_shells.cpp: volleys, splitters, rollers, bouncers
void paint_pause_sprites(Assets& a);     // sprites_frontend.cpp: the battle's pause menu, at hand at once

}  // namespace korv::art
