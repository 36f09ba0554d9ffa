// Paint only: the particle images are painted once with the C library's functions; no
// rule reads their pixels.
#include "fx/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "fx/particles.h"
#include "runtime/math.h"

namespace korv::fx {

namespace {

constexpr int kFrames = static_cast<int>(Shape::Sprite);
constexpr double kHalf = kShapeFrame / 2.0;
constexpr double kRadius = kHalf - 2;  // a transparent margin keeps filtering from bleeding between frames

double smooth(double e0, double e1, double v) {
  double t = clamp((v - e0) / (e1 - e0), 0, 1);
  return t * t * (3 - 2 * t);
}

// A small lattice noise in [0, 1], fixed so every run paints the same smoke.
double lattice(int i, int j) {
  std::uint32_t h = static_cast<std::uint32_t>(i) * 374761393u + static_cast<std::uint32_t>(j) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}
double noise(double x, double y) {
  int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  double fx = smooth(0, 1, x - i), fy = smooth(0, 1, y - j);
  double a = lerp(lattice(i, j), lattice(i + 1, j), fx);
  double b = lerp(lattice(i, j + 1), lattice(i + 1, j + 1), fx);
  return lerp(a, b, fy);
}

// A disc of radius r about (cx, cy) that fades out smoothly from its middle to its rim
// (the C library's hypot and pow: a particle's pixels, which no rule reads).
double soft_disc(double x, double y, double cx, double cy, double r) {
  double d = std::hypot(x - cx, y - cy) / r;
  return d >= 1 ? 0 : std::pow(1 - d * d, 1.5);
}

// Inside test of a five-pointed star, first point straight up; (x, y) in radii
// (the C library's sin and cos: a particle's pixels, which no rule reads).
bool in_star(double x, double y) {
  static const std::array<std::array<double, 2>, 10> corners = [] {
    std::array<std::array<double, 2>, 10> c{};
    for (int i = 0; i < 10; ++i) {
      double r = i % 2 ? 0.42 : 1.0, a = kPi * i / 5;
      c[i] = {r * std::sin(a), -r * std::cos(a)};
    }
    return c;
  }();
  bool inside = false;
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    auto [xi, yi] = corners[i];
    auto [xj, yj] = corners[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Coverage of an inside test by 4 x 4 samples of the pixel, for crisp shapes with smooth edges.
template <class Inside>
double coverage(int px, int py, Inside inside) {
  int hits = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      double x = (px + (sx + 0.5) / 4 - kHalf) / kRadius, y = (py + (sy + 0.5) / 4 - kHalf) / kRadius;
      if (inside(x, y)) ++hits;
    }
  return hits / 16.0;
}

// Opacity of shape `s` at pixel (px, py) of its frame (the C library's hypot, exp, pow, sin
// and cos: particles' pixels, which no rule reads; their boxes are set whole below).
double mask(Shape s, int px, int py) {
  double x = (px + 0.5 - kHalf) / kRadius, y = (py + 0.5 - kHalf) / kRadius;
  double r = std::hypot(x, y);
  switch (s) {
    case Shape::Disc:
      return coverage(px, py, [](double u, double v) { return u * u + v * v <= 1; });
    case Shape::Soft:
      return r >= 1 ? 0 : std::pow(1 - r * r, 2.2);
    case Shape::Spark: {
      // A round glint with four thin rays.
      double core = std::exp(-r * r * 40);
      double rays = std::max(std::exp(-std::fabs(x) * 28) * (1 - std::fabs(y)), std::exp(-std::fabs(y) * 28) * (1 - std::fabs(x)));
      return clamp(std::max(core, rays) * smooth(1, 0.8, r), 0, 1);
    }
    case Shape::Star:
      return coverage(px, py, in_star);
    case Shape::Flare: {
      // A hot core, a wide halo and long soft rays, fading out before the frame's edge.
      double core = std::exp(-r * r * 30);
      double halo = 0.45 * std::exp(-r * r * 5);
      double ray = 0.5 * std::max(std::exp(-std::fabs(x) * 40), std::exp(-std::fabs(y) * 40));
      double diag = 0.25 * std::max(std::exp(-std::fabs(x - y) * 40), std::exp(-std::fabs(x + y) * 40));
      return clamp((core + halo + ray + diag) * smooth(1, 0.6, r), 0, 1);
    }
    case Shape::Smoke: {
      // A cauliflower puff: soft lobes about a soft middle, thinned by two octaves of
      // noise, never fully opaque so that many puffs build up a smoke rather than a blot.
      double lobes = soft_disc(x, y, 0, 0, 0.6);
      for (int k = 0; k < 6; ++k) {
        double a = k * kPi / 3 + 0.4, d = 0.38 + 0.06 * (k % 3);
        lobes = std::max(lobes, soft_disc(x, y, d * std::cos(a), d * std::sin(a), 0.42 + 0.05 * (k % 2)));
      }
      double n = 0.65 * noise(x * 3 + 7, y * 3 + 3) + 0.35 * noise(x * 7 + 11, y * 7 + 5);
      return clamp(lobes * (0.25 + 0.75 * n) * 0.75, 0, 1);
    }
    case Shape::Square:
      return coverage(px, py, [](double u, double v) { return std::fabs(u) <= 0.8 && std::fabs(v) <= 0.8; });
    case Shape::Ring: {
      // A bright rim near the outside with a faint glow inside it.
      double rim = std::exp(-std::pow((r - 0.9) / 0.05, 2));
      return clamp(rim + 0.12 * smooth(0.3, 0.88, r) * (r < 0.9), 0, 1);
    }
    case Shape::Sprite:
      break;
  }
  return 0;
}

Sprite paint() {
  Sprite s;
  s.name = "fx_shapes";
  s.w = kShapeFrame;
  s.h = kShapeFrame;
  s.frames = kFrames;
  s.xorig = kHalf;
  s.yorig = kHalf;
  s.bbox_right = kShapeFrame - 1;
  s.bbox_bottom = kShapeFrame - 1;
  s.sheet = Image::make(kShapeFrame * kFrames, kShapeFrame);
  for (int f = 0; f < kFrames; ++f)
    for (int py = 0; py < kShapeFrame; ++py)
      for (int px = 0; px < kShapeFrame; ++px) {
        double a = mask(static_cast<Shape>(f), px, py);
        s.sheet.at(f * kShapeFrame + px, py) = rgba(255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255)));
      }
  return s;
}

}  // namespace

const Sprite& shape_sheet() {
  static const Sprite sheet = paint();
  return sheet;
}

}  // namespace korv::fx
