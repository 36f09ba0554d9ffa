/*
 * Builds colours from hue, saturation and value, and blends two of them. Both functions work in
 * doubles, round each channel to the nearest whole number and leave the clamping to
 * make_color_rgb().
 */
#include "runtime/color.h"

#include <cmath>

namespace korv {

Color make_color_hsv(double h, double s, double v) {
  h = std::fmod(h, 256.0);
  if (h < 0) h += 256.0;
  double hh = h / 255.0 * 6.0, ss = s / 255.0, vv = v / 255.0;
  // Hue 255 scales to exactly 6, one past the last sector, so it wraps to 0: hues 0 and 255 are
  // both red.
  if (hh >= 6.0) hh = 0.0;
  int i = static_cast<int>(hh);
  double f = hh - i, p = vv * (1 - ss), q = vv * (1 - ss * f), t = vv * (1 - ss * (1 - f));
  double r = 0, g = 0, b = 0;
  switch (i) {
    case 0: r = vv; g = t; b = p; break;
    case 1: r = q; g = vv; b = p; break;
    case 2: r = p; g = vv; b = t; break;
    case 3: r = p; g = q; b = vv; break;
    case 4: r = t; g = p; b = vv; break;
    default: r = vv; g = p; b = q; break;
  }
  return make_color_rgb(static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
                        static_cast<int>(std::lround(b * 255)));
}

Color merge_color(Color a, Color b, double t) {
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return make_color_rgb(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b));
}

}  // namespace korv
