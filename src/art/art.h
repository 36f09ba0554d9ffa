// The game's art and sound, made in code at start-up and registered by name in Assets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/assets.h"

namespace korv::art {

// Rasterizes a TrueType face at `pt` points into a Font named `name` (platform/ provides it).
using FontRasterizer =
    std::function<Font(const std::uint8_t* data, std::size_t size, int pt, const std::string& name)>;

// Everything at once, in this order.
void build_all(Assets& a, const FontRasterizer& raster);

void build_fonts(Assets& a, const FontRasterizer& raster);  // fonts.cpp
// A font cut from a glyph strip (fonts.cpp): frame i of `strip` is the glyph of the i-th
// character of `chars` (UTF-8). Proportional glyphs are as wide as their painted columns,
// others as wide as a frame; `spacing` pixels follow each glyph. Characters not in `chars`
// draw nothing and measure 0.
Font font_from_strip(const Sprite& strip, const std::string& chars, bool proportional, int spacing,
                     const std::string& name);
void synth_sounds(Assets& a);  // sounds.cpp: every effect, then the tunes
void synth_tunes(Assets& a);   // tunes.cpp: the menu and battle music loops

// Sprites, one painter per subsystem, each in its own file.
void paint_common_sprites(Assets& a);    // sprites_common.cpp: placeholder, shared UI
void paint_battle_sprites(Assets& a);    // sprites_battle.cpp: tanks, shells, explosions, HUD
void paint_terrain_sprites(Assets& a);   // sprites_terrain.cpp
void paint_controls_sprites(Assets& a);  // sprites_controls.cpp: control bar, selector, weapon icons, pause
void paint_arsenal_sprites(Assets& a);   // sprites_arsenal*.cpp: weapon bodies and their effects
void paint_element_sprites(Assets& a);   // sprites_arsenal_elements.cpp: fire, weather, acid, nuke, frogs, volcano, ricochets
void paint_shell_sprites(Assets& a);     // sprites_arsenal_shells.cpp: volleys, splitters, rollers, bouncers
void paint_between_sprites(Assets& a);   // sprites_between.cpp: results and store
void paint_frontend_sprites(Assets& a);  // sprites_frontend.cpp: menus, setup, keyboard, title, credits
void paint_title_sprites(Assets& a);     // sprites_title.cpp: title letters and backdrop, credits fade bands

}  // namespace korv::art
