// Small maths helpers in the game's conventions: degrees counter-clockwise, 0 pointing
// right, y growing downward on screen. Built on the game's portable functions, so they
// give the same bits on every platform (dsin and dcos live in runtime/portable_math.h).
#pragma once
#include <cmath>

#include "runtime/portable_math.h"

namespace korv {

inline constexpr double kPi = 3.14159265358979323846;

inline double degtorad(double d) { return d * kPi / 180.0; }
inline double radtodeg(double r) { return r * 180.0 / kPi; }

// Horizontal and vertical parts of a vector of length `len` pointing along `dir`.
inline double lengthdir_x(double len, double dir) { return len * dcos(dir); }
inline double lengthdir_y(double len, double dir) { return -len * dsin(dir); }
// Both parts at once: the same as lengthdir_x and lengthdir_y, for one reduction.
inline void lengthdir(double len, double dir, double& x, double& y) {
  double s, c;
  dsincos(dir, s, c);
  x = len * c;
  y = -len * s;
}

// Direction from (x1, y1) to (x2, y2) in [0, 360).
inline double point_direction(double x1, double y1, double x2, double y2) {
  if (x1 == x2 && y1 == y2) return 0.0;
  double d = radtodeg(korv::atan2(-(y2 - y1), x2 - x1));
  return d < 0 ? d + 360.0 : d;
}
inline double point_distance(double x1, double y1, double x2, double y2) {
  return korv::hypot(x2 - x1, y2 - y1);
}
// Wraps an angle into [0, 360).
inline double wrap_degrees(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}
// Signed smallest difference a - b in (-180, 180].
inline double angle_difference(double a, double b) {
  double d = std::fmod(a - b + 180.0, 360.0);
  if (d < 0) d += 360.0;
  return d - 180.0;
}
inline double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace korv
