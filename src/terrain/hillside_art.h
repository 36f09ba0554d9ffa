// Paints the hillside into the terrain's cached layer: a bright grass rim along the
// surface, a grass band, then textured soil darkening with depth, all toned by the land's
// surface colour. Only the terrain calls it, and only when its heights have changed.
#pragma once
#include <array>

#include "runtime/color.h"
#include "runtime/image.h"

namespace korv {

// The layer reaches kHillBleed px past both sides of the screen, so a shaken or rolled view
// never shows the edge: `layer` becomes kHillLayerWidth x 480 and its column c shows screen
// x = c - kHillBleed. Left of the screen the surface stays at h(0); from x 800 to 810 it
// runs to h(81) and beyond stays there.
inline constexpr int kHillBleed = 12;
inline constexpr int kHillLayerWidth = 800 + 2 * kHillBleed;

// `h` are the 82 surface heights (sample i at x = 10 i). Only the screen columns
// x0 <= x < x1 are painted again (a crater changes a few samples only).
void paint_hillside(Image& layer, const std::array<double, 82>& h, Color land, int x0 = -kHillBleed,
                    int x1 = 800 + kHillBleed);

}  // namespace korv
