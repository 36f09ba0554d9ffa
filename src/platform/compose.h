// The last steps of a frame done in one pass a pixel, for a frame whose every pixel changes
// (the main menu's grain): a kept picture, light added over it and a see-through fill of
// one colour over that. Each sum is the rasterizer's own (platform/raster.cpp), so the
// pixels come out as drawing the steps one after the other makes them.
//
// Light adds to each colour channel and saturates at 255; the alpha stays. The fill is
// straight-alpha "over" of one colour whose alpha lies in 1..254.
#pragma once
#include <cstdint>

namespace korv::platform::compose {

// The most grey lights one pass adds.
constexpr int kGreys = 4;

// out[k] = over(fill, in[k] + g + ... + flat) for k in [0, n), where each g is
// (grey[j][k], grey[j][k], grey[j][k]) of one of the `count` (at most kGreys) lights of a
// byte a pixel, and flat the same grey for every pixel; no fill when `fill` is null.
// out may be in.
void greys(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* const* grey, int count, std::uint8_t flat,
           int n, const std::uint32_t* fill);
// The same with one light of any colour: four bytes a pixel as the picture lays them out,
// alpha 0.
void light(std::uint32_t* out, const std::uint32_t* in, const std::uint32_t* light, int n, const std::uint32_t* fill);

}  // namespace korv::platform::compose
