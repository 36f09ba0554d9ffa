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

// out[k] = over(fill, in[k] + (grey[k], grey[k], grey[k])) for k in [0, n); no fill when
// `fill` is null. `grey`: a byte of light a pixel. out may be in.
void grey(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* grey, int n, const std::uint32_t* fill);
// The same with light of any colour: four bytes a pixel as the picture lays them out,
// alpha 0.
void light(std::uint32_t* out, const std::uint32_t* in, const std::uint32_t* light, int n, const std::uint32_t* fill);
// a[k] = a[k] + b[k], a byte at a time, saturating.
void add_bytes(std::uint8_t* a, const std::uint8_t* b, int n);
// a[k] = a[k] + v, saturating.
void add_byte(std::uint8_t* a, std::uint8_t v, int n);

}  // namespace korv::platform::compose
