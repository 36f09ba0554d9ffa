// Paints the hillside into the terrain's cached layer: a bright grass rim along the
// surface, a grass band, then textured soil darkening with depth, all toned by the land's
// surface colour. Only the terrain calls it, and only when its heights have changed.
#pragma once
#include <array>

#include "runtime/color.h"
#include "runtime/image.h"

namespace korv {

// `layer` becomes 800 x 480; `h` are the 82 surface heights (sample i at x = 10 i). Only
// the columns x0 <= x < x1 are painted again (a crater changes a few samples only).
void paint_hillside(Image& layer, const std::array<double, 82>& h, Color land, int x0 = 0, int x1 = 800);

}  // namespace korv
