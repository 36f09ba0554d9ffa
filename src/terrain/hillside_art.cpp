// Paint only: the C library's sin shades the soil's texture; the hillside's rules read
// its heights, never its pixels.
#include "terrain/hillside_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/canvas.h"

namespace korv {

namespace {

constexpr int kTex = 128;  // the soil texture tile, repeated

double hash(int x, int y) {
  std::uint32_t n = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  n = (n ^ (n >> 13)) * 1274126177u;
  return ((n ^ (n >> 16)) & 0xffffff) / 16777216.0;
}

// Smooth value noise on a wrapping lattice of `cell` pixels, so the tile repeats seamlessly.
double tile_noise(int x, int y, int cell) {
  const int n = kTex / cell;
  const double fx = static_cast<double>(x) / cell, fy = static_cast<double>(y) / cell;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int a, int b) { return hash(((a % n) + n) % n, ((b % n) + n) % n + 97 * cell); };
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double bot = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bot - top) * sy;
}

// Brightness factors of the soil tile: layered noise, faint strata and a few pebbles.
const std::vector<float>& soil_tile() {
  static const std::vector<float> tile = [] {
    std::vector<float> t(static_cast<std::size_t>(kTex) * kTex);
    for (int y = 0; y < kTex; ++y)
      for (int x = 0; x < kTex; ++x) {
        double v = 0.5 * tile_noise(x, y, 32) + 0.3 * tile_noise(x, y, 8) + 0.2 * tile_noise(x, y, 2);
        double f = 0.84 + 0.32 * v;
        // Strata, by the C library's sin: these are the soil's pixels, and the hillside's
        // rules read only its heights.
        f += 0.05 * std::sin((y + 6 * tile_noise(x, y, 16)) * 0.45);
        if (hash(x / 3, y / 2) > 0.985) f *= 1.25;  // pebbles
        t[static_cast<std::size_t>(y) * kTex + x] = static_cast<float>(f);
      }
    return t;
  }();
  return tile;
}

struct Rgb {
  double r, g, b;
};
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
std::uint8_t c8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

void paint_hillside(Image& layer, const std::array<double, 82>& h, Color land, int x0, int x1) {
  constexpr int kLeft = -kHillBleed, kRight = kScreenWidth + kHillBleed;
  if (layer.w != kHillLayerWidth || layer.h != kScreenHeight) {
    layer = Image::make(kHillLayerWidth, kScreenHeight);
    x0 = kLeft;
    x1 = kRight;
  }
  x0 = std::clamp(x0, kLeft, kRight);
  x1 = std::clamp(x1, x0, kRight);
  const std::vector<float>& tile = soil_tile();
  const Rgb base{static_cast<double>(land.r), static_cast<double>(land.g), static_cast<double>(land.b)};
  const Rgb rim = mix(base, {235, 255, 170}, 0.55);
  const Rgb grass = mix(base, {120, 200, 60}, 0.35);
  const Rgb soil = mix(base, {112, 78, 44}, 0.7);
  const Rgb deep = mix(soil, {30, 20, 14}, 0.6);
  const Rgb turf_shadow = mix(base, soil, 0.5);
  // Per layer column: the surface at the pixel's centre and the depth of its turf.
  std::array<double, kHillLayerWidth> surf{}, turf{};
  for (int x = x0; x < x1; ++x) {
    const double cx = x + 0.5;
    const auto col = static_cast<std::size_t>(x + kHillBleed);
    if (cx < 0) {
      surf[col] = h[0];
    } else if (cx >= 810) {
      surf[col] = h[81];
    } else {
      const auto k = static_cast<std::size_t>(cx / 10);
      surf[col] = h[k] + (h[k + 1] - h[k]) * ((cx - 10.0 * static_cast<double>(k)) / 10);
    }
    turf[col] = 7 + 6 * tile_noise(x & (kTex - 1), 5, 16) + 2 * hash(x, 1);
  }
  // Deep in the soil the colour is the soil's, darkening with depth, times the texture.
  auto soil_pixel = [&](double d, double grass_depth, double tex) {
    Rgb c = mix(soil, deep, std::min(1.0, (d - grass_depth) / 220));
    c = {c.r * tex, c.g * tex, c.b * tex};
    return rgba(c8(c.r), c8(c.g), c8(c.b), 255);  // fully covered: d is past the turf
  };
  auto pixel = [&](int x, int y, double d, double grass_depth, double tex) -> std::uint32_t {
    if (d <= -0.5) return 0;
    const double cover = std::min(1.0, d + 0.5);
    Rgb c;
    if (d < 2.5) {
      c = rim;
    } else if (d < grass_depth) {
      // Blades: the grass darkens towards the soil with a little vertical streaking.
      const double blade = 0.9 + 0.2 * hash(x, y / 3);
      c = mix(grass, base, (d - 2.5) / grass_depth);
      c = {c.r * blade, c.g * blade, c.b * blade};
    } else if (d < grass_depth + 2) {
      c = {turf_shadow.r * 0.8, turf_shadow.g * 0.8, turf_shadow.b * 0.8};  // the line under the turf
    } else {
      return soil_pixel(d, grass_depth, tex);
    }
    return rgba(c8(c.r), c8(c.g), c8(c.b), c8(255 * cover));
  };
  // The depth of a pixel's centre below the surface grows down a column, so each column is
  // sky down to one row, and soil from a lower one on. Rows above every painted column's
  // first ground row are all sky; rows at or below every column's first soil row are all
  // soil; only the rows between need each pixel's own test.
  auto depth_at = [&](int y, std::size_t col) { return y + 0.5 - surf[col]; };
  auto first_row = [&](auto holds) {  // the first row from which holds(y) stays true, or 480
    int lo = 0, hi = kScreenHeight;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (holds(mid)) hi = mid; else lo = mid + 1;
    }
    return lo;
  };
  int all_sky = kScreenHeight, all_soil = 0;
  for (int x = x0; x < x1; ++x) {
    const auto col = static_cast<std::size_t>(x + kHillBleed);
    const double grass_depth = turf[col];
    all_sky = std::min(all_sky, first_row([&](int y) { return !(depth_at(y, col) <= -0.5); }));
    all_soil = std::max(all_soil, first_row([&](int y) {
                          const double d = depth_at(y, col);
                          return !(d <= -0.5) && !(d < 2.5) && !(d < grass_depth) && !(d < grass_depth + 2);
                        }));
  }
  all_soil = std::max(all_soil, all_sky);
  // Row by row, so the layer and the texture are walked in memory order.
  for (int y = 0; y < kScreenHeight; ++y) {
    std::uint32_t* row = &layer.px[static_cast<std::size_t>(y) * kHillLayerWidth];
    const float* trow = &tile[static_cast<std::size_t>(y & (kTex - 1)) * kTex];
    const auto from = static_cast<std::size_t>(x0 + kHillBleed), to = static_cast<std::size_t>(x1 + kHillBleed);
    if (y < all_sky) {
      std::fill(row + from, row + to, 0u);
    } else if (y >= all_soil) {
      for (int x = x0; x < x1; ++x) {
        const auto ux = static_cast<std::size_t>(x + kHillBleed);
        row[ux] = soil_pixel(depth_at(y, ux), turf[ux], trow[x & (kTex - 1)]);
      }
    } else {
      for (int x = x0; x < x1; ++x) {
        const auto ux = static_cast<std::size_t>(x + kHillBleed);
        row[ux] = pixel(x, y, depth_at(y, ux), turf[ux], trow[x & (kTex - 1)]);
      }
    }
  }
  layer.touch(x0, 0, x1, kScreenHeight);  // only these columns changed
}

}  // namespace korv
