#include "art/painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

#include "runtime/math.h"

// Shapes are measured with the game's portable functions, not the C library's: the title's
// letters are painted here, and their painted widths place the letters of the title
// animation, which runs before every match. The same pixels on every platform keep it the
// same match.
namespace korv::art {

namespace {

constexpr int kSubRows = 5;  // sub-scanlines per pixel row
constexpr double kFlatTolerance = 0.05;  // largest gap between a curve and its polyline, px

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

int segments_for(double r) {
  r = std::abs(r);
  if (r < 0.5) return 8;
  double step = 2 * korv::acos(std::max(-1.0, 1 - kFlatTolerance / r));
  int n = static_cast<int>(std::ceil(2 * kPi / step));
  // A multiple of 4 keeps circles symmetric about both axes.
  return std::clamp((n + 3) / 4 * 4, 8, 720);
}

double signed_area(const std::vector<Vec>& pts) {
  double a = 0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const Vec& p = pts[i];
    const Vec& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// Orients every contour the same way, so that a non-zero fill paints their union.
void add_positive(Path& out, std::vector<Vec> pts) {
  if (signed_area(pts) < 0) std::reverse(pts.begin(), pts.end());
  out.contours.push_back({std::move(pts), true});
}

std::vector<Vec> circle_pts(double cx, double cy, double rx, double ry) {
  int n = segments_for(std::max(rx, ry));
  std::vector<Vec> v(n);
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * i / n;
    v[i] = {cx + rx * korv::cos(a), cy - ry * korv::sin(a)};
  }
  return v;
}

struct PxF {
  float r, g, b, a;
};

PxF premul(Ink c, double alpha = 1) {
  float a = static_cast<float>(c.a / 255.0 * alpha);
  return {c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
}

PxF eval_fill(const Fill& f, double x, double y) {
  if (f.kind == Fill::Kind::Solid || f.stops.size() == 1) return premul(f.stops[0].c);
  double t;
  if (f.kind == Fill::Kind::Linear) {
    double dx = f.x1 - f.x0, dy = f.y1 - f.y0;
    double len2 = dx * dx + dy * dy;
    t = len2 > 0 ? ((x - f.x0) * dx + (y - f.y0) * dy) / len2 : 0;
  } else {
    t = f.r > 0 ? korv::hypot(x - f.x0, y - f.y0) / f.r : 0;
  }
  t = clamp01(t);
  const auto& s = f.stops;
  if (t <= s.front().t) return premul(s.front().c);
  if (t >= s.back().t) return premul(s.back().c);
  std::size_t i = 1;
  while (i < s.size() && s[i].t < t) ++i;
  double span = s[i].t - s[i - 1].t;
  float k = static_cast<float>(span > 0 ? (t - s[i - 1].t) / span : 0);
  PxF a = premul(s[i - 1].c), b = premul(s[i].c);
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// Composites premultiplied source s onto pixel d (any struct of premultiplied r, g, b, a).
template <Mode mode, class P>
inline void blend_px(P& d, PxF s) {
  if constexpr (mode == Mode::Over) {
    d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
  } else if constexpr (mode == Mode::Atop) {
    d = {s.r * d.a + d.r * (1 - s.a), s.g * d.a + d.g * (1 - s.a), s.b * d.a + d.b * (1 - s.a), d.a};
  } else if constexpr (mode == Mode::Behind) {
    d = {d.r + s.r * (1 - d.a), d.g + s.g * (1 - d.a), d.b + s.b * (1 - d.a), d.a + s.a * (1 - d.a)};
  } else if constexpr (mode == Mode::Erase) {
    d = {d.r * (1 - s.a), d.g * (1 - s.a), d.b * (1 - s.a), d.a * (1 - s.a)};
  } else {
    float a = std::min(1.0f, d.a + s.a);
    d = {std::min(a, d.r + s.r), std::min(a, d.g + s.g), std::min(a, d.b + s.b), a};
  }
}

template <Mode mode, class Fn>
void in_mode(Fn& fn) {
  fn(std::integral_constant<Mode, mode>{});
}

// Calls fn with the mode as a compile-time constant, so per-pixel loops carry no switch.
// Each mode's loop is a function of its own, reached through a table: a browser compiles a
// function when it first runs, and so compiles only the modes in use.
template <class Fn>
void with_mode(Mode mode, Fn&& fn) {
  using G = std::remove_reference_t<Fn>;
  static constexpr void (*kModes[])(G&) = {in_mode<Mode::Over, G>, in_mode<Mode::Atop, G>, in_mode<Mode::Behind, G>,
                                           in_mode<Mode::Erase, G>, in_mode<Mode::Add, G>};
  const auto k = static_cast<std::size_t>(mode);
  if (k < std::size(kModes)) kModes[k](fn);
}

// One row of a loop over rows, as a function of its own, never inlined. A browser runs a
// function on code it compiled quickly until the function has run long enough to be worth
// optimising, and uses the optimised code from its next call on: a loop over a whole
// backdrop in one call would run on the quick code to its end, a row at a time takes the
// optimised code within a few rows.
template <class Fn>
[[gnu::noinline]] void one_row(const Fn& fn, int y) {
  fn(y);
}
template <class Fn>
void each_row(int y0, int y1, const Fn& fn) {
  for (int y = y0; y < y1; ++y) one_row(fn, y);
}

// i / 255 for each byte i.
const std::array<float, 256>& byte_to_unit() {
  static const auto table = [] {
    std::array<float, 256> u{};
    for (int i = 0; i < 256; ++i) u[i] = i / 255.0f;
    return u;
  }();
  return table;
}

// Straight colour in bytes, rounded to nearest. One division a pixel, in float: this runs
// for every pixel of every sprite.
inline Ink to_ink(PxF p) {
  if (p.a <= 0) return kInkClear;
  const float k = p.a >= 1 ? 255.0f : 255.0f / p.a;
  auto c8 = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  return Ink{c8(p.r * k), c8(p.g * k), c8(p.b * k), c8(p.a * 255.0f)};
}

// Three box blurs approximate a Gaussian; `data` is w x h with `channels` floats per pixel.
// Columns are blurred side by side a row at a time, each with the same running sum, in the
// same order, as it would have one column at a time.
template <int channels>
void box_blur_n(std::vector<float>& data, int w, int h, int radius) {
  if (radius < 1 || w <= 0 || h <= 0) return;
  const float inv = 1.0f / (2 * radius + 1);
  std::vector<float> line(static_cast<std::size_t>(w) * channels);
  std::vector<float> src(data.size());
  std::vector<float> sum(static_cast<std::size_t>(w) * channels);
  const std::size_t stride = static_cast<std::size_t>(w) * channels;
  for (int it = 0; it < 3; ++it) {
    each_row(0, h, [&](int row) {
      float* d = &data[row * stride];
      std::copy(d, d + stride, line.begin());
      float acc[channels] = {};
      for (int k = 0; k <= std::min(radius, w - 1); ++k)
        for (int c = 0; c < channels; ++c) acc[c] += line[k * channels + c];
      for (int k = 0; k < w; ++k) {
        for (int c = 0; c < channels; ++c) d[k * channels + c] = acc[c] * inv;
        int add = k + radius + 1, sub = k - radius;
        if (add < w)
          for (int c = 0; c < channels; ++c) acc[c] += line[add * channels + c];
        if (sub >= 0)
          for (int c = 0; c < channels; ++c) acc[c] -= line[sub * channels + c];
      }
    });
    src = data;
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (int k = 0; k <= std::min(radius, h - 1); ++k) {
      const float* r = &src[k * stride];
      for (std::size_t i = 0; i < stride; ++i) sum[i] += r[i];
    }
    each_row(0, h, [&](int k) {
      float* d = &data[k * stride];
      for (std::size_t i = 0; i < stride; ++i) d[i] = sum[i] * inv;
      int add = k + radius + 1, sub = k - radius;
      if (add < h) {
        const float* r = &src[add * stride];
        for (std::size_t i = 0; i < stride; ++i) sum[i] += r[i];
      }
      if (sub >= 0) {
        const float* r = &src[sub * stride];
        for (std::size_t i = 0; i < stride; ++i) sum[i] -= r[i];
      }
    });
  }
}

std::uint32_t mix32(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

}  // namespace

// --- inks ---------------------------------------------------------------------------------

Ink ink(Color c, double alpha) { return ink(c.r, c.g, c.b, static_cast<int>(std::lround(clamp01(alpha) * 255))); }
Ink with_alpha(Ink c, double alpha) {
  c.a = static_cast<std::uint8_t>(std::lround(clamp01(alpha) * 255));
  return c;
}
Ink tinted(Ink c, Ink tint) {
  auto m = [](int a, int b) { return (a * b + 127) / 255; };
  return ink(m(c.r, tint.r), m(c.g, tint.g), m(c.b, tint.b), c.a);
}

Ink mix(Ink a, Ink b, double t) {
  t = clamp01(t);
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return ink(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}
Ink lighten(Ink c, double t) { return mix(c, ink(255, 255, 255, c.a), t); }
Ink darken(Ink c, double t) { return mix(c, ink(0, 0, 0, c.a), t); }

// --- fills --------------------------------------------------------------------------------

Fill Fill::solid(Ink c) { return Fill(c); }

Fill Fill::linear(double x0, double y0, double x1, double y1, Ink a, Ink b) {
  return linear(x0, y0, x1, y1, {{0, a}, {1, b}});
}
Fill Fill::linear(double x0, double y0, double x1, double y1, std::vector<Stop> stops) {
  Fill f;
  f.kind = stops.empty() ? Kind::Solid : Kind::Linear;
  if (!stops.empty()) f.stops = std::move(stops);
  std::stable_sort(f.stops.begin(), f.stops.end(), [](const Stop& a, const Stop& b) { return a.t < b.t; });
  f.x0 = x0, f.y0 = y0, f.x1 = x1, f.y1 = y1;
  return f;
}
Fill Fill::vertical(double y0, double y1, Ink top, Ink bottom) { return linear(0, y0, 0, y1, top, bottom); }
Fill Fill::shaded(double y0, double y1, Ink base, double amount) {
  return vertical(y0, y1, lighten(base, amount), darken(base, amount));
}
Fill Fill::radial(double cx, double cy, double r, Ink centre, Ink edge) {
  return radial(cx, cy, r, {{0, centre}, {1, edge}});
}
Fill Fill::radial(double cx, double cy, double r, std::vector<Stop> stops) {
  Fill f = linear(cx, cy, cx, cy, std::move(stops));
  if (f.kind == Kind::Linear) f.kind = Kind::Radial;
  f.r = r;
  return f;
}
Ink Fill::at(double x, double y) const { return to_ink(eval_fill(*this, x, y)); }

// --- paths --------------------------------------------------------------------------------

Path& Path::move_to(double x, double y) {
  contours.push_back({{{x, y}}, false});
  return *this;
}
Path& Path::line_to(double x, double y) {
  if (contours.empty() || contours.back().closed) return move_to(x, y);
  contours.back().pts.push_back({x, y});
  return *this;
}
Path& Path::quad_to(double cx, double cy, double x, double y) {
  if (contours.empty() || contours.back().closed) return move_to(x, y);
  Vec p0 = contours.back().pts.back();
  double len = korv::hypot(cx - p0.x, cy - p0.y) + korv::hypot(x - cx, y - cy);
  int n = std::clamp(static_cast<int>(len / 2), 4, 64);
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    line_to(u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y);
  }
  return *this;
}
Path& Path::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  if (contours.empty() || contours.back().closed) return move_to(x, y);
  Vec p0 = contours.back().pts.back();
  double len = korv::hypot(c1x - p0.x, c1y - p0.y) + korv::hypot(c2x - c1x, c2y - c1y) + korv::hypot(x - c2x, y - c2y);
  int n = std::clamp(static_cast<int>(len / 2), 4, 96);
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    line_to(a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y);
  }
  return *this;
}
Path& Path::arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  int full = segments_for(std::max(rx, ry));
  int n = std::max(2, static_cast<int>(std::ceil(std::abs(a1 - a0) / 360.0 * full)));
  for (int i = 0; i <= n; ++i) {
    double a = degtorad(a0 + (a1 - a0) * i / n);
    line_to(cx + rx * korv::cos(a), cy - ry * korv::sin(a));
  }
  return *this;
}
Path& Path::close() {
  if (!contours.empty()) contours.back().closed = true;
  return *this;
}
Path& Path::add(const Path& other) {
  contours.insert(contours.end(), other.contours.begin(), other.contours.end());
  return *this;
}

Path Path::polygon(const std::vector<Vec>& pts) {
  Path p;
  p.contours.push_back({pts, true});
  return p;
}
Path Path::polyline(const std::vector<Vec>& pts) {
  Path p;
  p.contours.push_back({pts, false});
  return p;
}
Path Path::rect(double x, double y, double w, double h) {
  return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}
Path Path::round_rect(double x, double y, double w, double h, double radius) {
  radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
  if (radius <= 0) return rect(x, y, w, h);
  Path p;
  double r = radius;
  p.arc(x + w - r, y + r, r, r, 0, 90);
  p.arc(x + r, y + r, r, r, 90, 180);
  p.arc(x + r, y + h - r, r, r, 180, 270);
  p.arc(x + w - r, y + h - r, r, r, 270, 360);
  return p.close();
}
Path Path::circle(double cx, double cy, double r) { return ellipse(cx, cy, r, r); }
Path Path::ellipse(double cx, double cy, double rx, double ry) { return polygon(circle_pts(cx, cy, rx, ry)); }
Path Path::star(double cx, double cy, double r_out, double r_in, int n, double rot) {
  std::vector<Vec> v;
  n = std::max(n, 2);
  for (int i = 0; i < 2 * n; ++i) {
    double a = degtorad(rot + 180.0 * i / n);
    double r = i % 2 ? r_in : r_out;
    v.push_back({cx + r * korv::cos(a), cy - r * korv::sin(a)});
  }
  return polygon(v);
}
Path Path::pie(double cx, double cy, double r, double a0, double a1) {
  Path p;
  p.move_to(cx, cy);
  p.arc(cx, cy, r, r, a0, a1);
  return p.close();
}

// --- noise --------------------------------------------------------------------------------

namespace {

// hash01 in two halves: the part of a row (y and seed), then a cell of it.
std::uint32_t row_key(int y, std::uint32_t seed) { return mix32(static_cast<std::uint32_t>(y) + seed * 0x85EBCA77U); }
double hash_in_row(int x, std::uint32_t key) {
  return (mix32(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^ key) >> 8) * (1.0 / 16777216.0);
}

}  // namespace

double hash01(int x, int y, std::uint32_t seed) { return hash_in_row(x, row_key(y, seed)); }

double value_noise(double x, double y, std::uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

double fbm(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 1, total = 0;
  for (int i = 0; i < std::max(1, octaves); ++i) {
    sum += amp * value_noise(x, y, seed + 101u * i);
    total += amp;
    amp *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return sum / total;
}

namespace {

// fbm(x / cell, y / cell, 3, seed) over pixel columns x_lo..x_hi, row after row from the
// top, with the same arithmetic as fbm. The lattice hashes of a row of noise cells are
// computed once and kept while the pixel rows still fall in those cells, not four times per
// pixel; what depends on the column alone (its cell and its place in it, in each octave)
// is worked out once for every row; and each column's noise along those two lattice rows
// is kept with them, so a pixel row only blends between them.
class FbmRows {
 public:
  FbmRows(int x_lo, int x_hi, double cell, std::uint32_t seed) : x_lo_(x_lo), cell_(cell) {
    const int n = std::max(0, x_hi - x_lo + 1);
    for (int i = 0; i < kOctaves; ++i) {
      oct_[i].seed = seed + 101u * i;
      oct_[i].ix0 = cell_index(x_lo, i);
      oct_[i].n = cell_index(x_hi, i) - oct_[i].ix0 + 2;
      oct_[i].k.resize(static_cast<std::size_t>(n));
      oct_[i].tx.resize(static_cast<std::size_t>(n));
      oct_[i].upper.resize(static_cast<std::size_t>(n));
      oct_[i].lower.resize(static_cast<std::size_t>(n));
    }
    for (int c = 0; c < n; ++c) {
      double xx = (x_lo + c) / cell_;
      for (int i = 0; i < kOctaves; ++i) {
        Octave& o = oct_[i];
        double fx = std::floor(xx);
        double tx = xx - fx;
        o.k[static_cast<std::size_t>(c)] = static_cast<int>(fx) - o.ix0;
        o.tx[static_cast<std::size_t>(c)] = tx * tx * (3 - 2 * tx);
        xx *= 2.03;
      }
    }
  }
  void row(int y) {
    double yy = y / cell_;
    for (int i = 0; i < kOctaves; ++i) {
      Octave& o = oct_[i];
      double fy = std::floor(yy);
      int iy = static_cast<int>(fy);
      double ty = yy - fy;
      o.ty = ty * ty * (3 - 2 * ty);
      if (!o.valid || iy != o.iy) {
        if (o.valid && iy == o.iy + 1) {
          std::swap(o.top, o.bottom);
          std::swap(o.upper, o.lower);
          fill(o.bottom, o, iy + 1);
          across(o.lower, o.bottom, o);
        } else {
          fill(o.top, o, iy);
          fill(o.bottom, o, iy + 1);
          across(o.upper, o.top, o);
          across(o.lower, o.bottom, o);
        }
        o.iy = iy;
        o.valid = true;
      }
      yy *= 2.03;
    }
  }
  double at(int x) const { return at_column(static_cast<std::size_t>(x - x_lo_)); }
  // 1 + amount * (2 * noise - 1) for every column of the row, in order from x_lo: one
  // loop with no branch in it, which the compiler runs several columns at a time.
  void factors(double amount, std::vector<float>& out) const {
    out.resize(oct_[0].upper.size());
    for (std::size_t c = 0; c < out.size(); ++c) out[c] = static_cast<float>(1 + amount * (at_column(c) * 2 - 1));
  }

 private:
  static constexpr int kOctaves = 3;
  struct Octave {
    std::uint32_t seed = 0;
    int ix0 = 0, n = 0, iy = 0;
    double ty = 0;
    bool valid = false;
    std::vector<double> top, bottom;  // hashes of lattice rows iy and iy + 1 from ix0
    std::vector<int> k;               // each column's cell, from ix0
    std::vector<double> tx;           // and its place across the cell, smoothed
    std::vector<double> upper, lower; // each column's noise along rows iy and iy + 1
  };
  // The noise of each column along a lattice row, between the hashes of its cell.
  static void across(std::vector<double>& out, const std::vector<double>& hashes, const Octave& o) {
    for (std::size_t c = 0; c < out.size(); ++c) {
      const int k = o.k[c];
      out[c] = lerp(hashes[static_cast<std::size_t>(k)], hashes[static_cast<std::size_t>(k) + 1], o.tx[c]);
    }
  }
  int cell_index(int x, int octave) const {
    double xx = x / cell_;
    for (int i = 0; i < octave; ++i) xx *= 2.03;
    return static_cast<int>(std::floor(xx));
  }
  double at_column(std::size_t c) const {
    double sum = 0, amp = 1, total = 0;
    for (int i = 0; i < kOctaves; ++i) {
      const Octave& o = oct_[i];
      sum += amp * lerp(o.upper[c], o.lower[c], o.ty);
      total += amp;
      amp *= 0.5;
    }
    return sum / total;
  }
  static void fill(std::vector<double>& v, const Octave& o, int iy) {
    v.resize(static_cast<std::size_t>(o.n));
    const std::uint32_t key = row_key(iy, o.seed);
    for (int k = 0; k < o.n; ++k) v[static_cast<std::size_t>(k)] = hash_in_row(o.ix0 + k, key);
  }
  int x_lo_;
  double cell_;
  Octave oct_[kOctaves];
};

}  // namespace

// --- the painter --------------------------------------------------------------------------

// Coverage of a shape over a box of the layer, 0..1 per pixel.
struct Painter::Mask {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<float> cov;
};

Painter::Painter(Image& target, int x, int y, int w, int h, Start start) : target_(&target) {
  x0_ = std::clamp(x, 0, target.w);
  y0_ = std::clamp(y, 0, target.h);
  w_ = std::clamp(x + w, 0, target.w) - x0_;
  h_ = std::clamp(y + h, 0, target.h) - y0_;
  layers_.emplace_back();
  // The box holds every pixel of the target that is not all zeros, so that finish() can
  // leave the rest of the target as it is.
  Box b{w_, h_, 0, 0};
  for (int j = 0; start == Start::AsIs && w_ > 0 && j < h_; ++j) {
    const std::uint32_t* r = &target.at(x0_, y0_ + j);
    int i0 = 0, i1 = w_;
    while (i0 < w_ && r[i0] == 0) ++i0;  // a blank frame is all zeros: one quick pass
    if (i0 == w_) continue;
    while (r[i1 - 1] == 0) --i1;
    b = {std::min(b.x0, i0), std::min(b.y0, j), std::max(b.x1, i1), std::max(b.y1, j + 1)};
  }
  states_.emplace_back();
  if (b.empty()) return;
  grow(b.x0, b.y0, b.x1, b.y1);
  for (int j = b.y0; j < b.y1; ++j) {
    Px* r = row(j);
    for (int i = b.x0; i < b.x1; ++i) {
      std::uint32_t p = target.at(x0_ + i, y0_ + j);
      if (p == 0) continue;
      float a = px_a(p) / 255.0f;
      r[i] = {px_r(p) / 255.0f * a, px_g(p) / 255.0f * a, px_b(p) / 255.0f * a, a};
    }
  }
}

Painter::Painter(Image& target) : Painter(target, 0, 0, target.w, target.h) {}

Painter::~Painter() {
  finish();
  for (Layer& l : layers_) give_scratch(l, w_);
}

// The cleared buffers this thread's painters have finished with: every pixel in them clear.
std::vector<std::vector<Painter::Px>>& Painter::scratch() {
  thread_local std::vector<std::vector<Px>> pool;
  return pool;
}

std::vector<Painter::Px> Painter::take_scratch(std::size_t n) {
  // The smallest kept buffer that holds n pixels without growing.
  auto& pool = scratch();
  std::size_t best = pool.size();
  for (std::size_t i = 0; i < pool.size(); ++i)
    if (pool[i].capacity() >= n && (best == pool.size() || pool[i].capacity() < pool[best].capacity())) best = i;
  std::vector<Px> px;
  if (best == pool.size()) {
    px.reserve(n);
  } else {
    px = std::move(pool[best]);  // what it had was clear
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(best));
  }
  // What it gains is cleared: value-initialised pixels are all zeros, set as memory is, a
  // strip at a time (the browser optimises the clearing after a few strips, not after a
  // whole plane cleared on its first code).
  constexpr std::size_t kStrip = 4096;
  while (px.size() < n) px.resize(std::min(n, px.size() + kStrip));
  px.resize(n);
  return px;
}

void Painter::give_scratch(Layer& l, int stride) {
  if (l.px.empty()) return;
  std::vector<Px> px = std::move(l.px);
  const Box painted = l.box;
  const int band_y0 = l.y0;
  l.px.clear();
  l.y0 = l.y1 = 0;
  l.box = {};
  // A big plane is not kept (nor cleared): the next painter rarely wants one, and it would
  // stay resident while the rest of the batch is painted.
  constexpr std::size_t kKeptPixels = 800 * 120;
  if (px.capacity() > kKeptPixels) return;
  for (int y = painted.y0; y < painted.y1; ++y) {
    Px* r = &px[static_cast<std::size_t>(y - band_y0) * stride];
    std::fill(r + painted.x0, r + painted.x1, Px{0, 0, 0, 0});
  }
  auto& pool = scratch();
  pool.push_back(std::move(px));
  constexpr std::size_t kKept = 6;
  if (pool.size() > kKept) {
    auto smallest = std::min_element(pool.begin(), pool.end(),
                                     [](const auto& x, const auto& y) { return x.capacity() < y.capacity(); });
    pool.erase(smallest);
  }
}

void Painter::release_scratch() { std::vector<std::vector<Px>>().swap(scratch()); }

void Painter::finish() {
  if (finished_) return;
  while (layers_.size() > 1) pop_layer();
  const Box& b = top().box;
  each_row(b.y0, b.y1, [&](int j) {
    const Px* r = row(j);
    std::uint32_t* out = &target_->at(x0_, y0_ + j);
    for (int i = b.x0; i < b.x1; ++i) {
      const Px& p = r[i];
      Ink c = to_ink({p.r, p.g, p.b, p.a});
      out[i] = rgba(c.r, c.g, c.b, c.a);
    }
  });
  target_->touch();
  finished_ = true;
}

void Painter::save() { states_.push_back(states_.back()); }
void Painter::restore() {
  if (states_.size() > 1) states_.pop_back();
}
void Painter::translate(double dx, double dy) {
  double* m = states_.back().m;
  m[4] += m[0] * dx + m[2] * dy;
  m[5] += m[1] * dx + m[3] * dy;
}
void Painter::rotate(double degrees, double cx, double cy) {
  translate(cx, cy);
  double c = dcos(degrees), s = dsin(degrees);
  double* m = states_.back().m;
  double m0 = m[0] * c - m[2] * s, m2 = m[0] * s + m[2] * c;
  double m1 = m[1] * c - m[3] * s, m3 = m[1] * s + m[3] * c;
  m[0] = m0, m[1] = m1, m[2] = m2, m[3] = m3;
  translate(-cx, -cy);
}
void Painter::scale(double sx, double sy) {
  double* m = states_.back().m;
  m[0] *= sx, m[1] *= sx, m[2] *= sy, m[3] *= sy;
}
void Painter::set_alpha(double a) { states_.back().alpha = clamp01(a); }
void Painter::set_mode(Mode m) { states_.back().mode = m; }
void Painter::set_fill_rule(FillRule r) { states_.back().rule = r; }

double Painter::scale_factor() const {
  const double* m = states_.back().m;
  return std::sqrt(std::abs(m[0] * m[3] - m[1] * m[2]));
}

Vec Painter::apply(Vec v) const {
  const double* m = states_.back().m;
  return {m[0] * v.x + m[2] * v.y + m[4], m[1] * v.x + m[3] * v.y + m[5]};
}

void Painter::fill(const Path& path, const Fill& f) {
  std::vector<std::vector<Vec>> dev;
  for (const auto& c : path.contours) {
    if (c.pts.size() < 3) continue;
    std::vector<Vec> d;
    d.reserve(c.pts.size());
    for (Vec v : c.pts) d.push_back(apply(v));
    dev.push_back(std::move(d));
  }
  fill_device(dev, states_.back().rule, f);
}

void Painter::fill_device(const std::vector<std::vector<Vec>>& contours, FillRule rule, const Fill& f) {
  struct Edge {
    double ymin, ymax, x_at_ymin, dxdy;
    int dir;
  };
  std::vector<Edge> edges;
  double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
  for (const auto& c : contours) {
    for (std::size_t i = 0, n = c.size(); i < n; ++i) {
      Vec a = c[i], b = c[(i + 1) % n];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
      bx0 = std::min(bx0, a.x), bx1 = std::max(bx1, a.x);
      by0 = std::min(by0, a.y), by1 = std::max(by1, a.y);
      if (a.y == b.y) continue;
      int dir = a.y < b.y ? 1 : -1;
      if (dir < 0) std::swap(a, b);
      edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
    }
  }
  if (edges.empty()) return;
  Mask m;
  m.x = std::max(0, static_cast<int>(std::floor(bx0)));
  m.y = std::max(0, static_cast<int>(std::floor(by0)));
  int mx1 = std::min(w_, static_cast<int>(std::ceil(bx1)) + 1);
  int my1 = std::min(h_, static_cast<int>(std::ceil(by1)) + 1);
  if (mx1 <= m.x || my1 <= m.y) return;
  m.w = mx1 - m.x;
  m.h = my1 - m.y;
  m.cov.resize(static_cast<std::size_t>(m.w) * m.h);  // zeros, cleared as memory

  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ymin < b.ymin; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::size_t next = 0;
  const float wgt = 1.0f / kSubRows;
  // Pixels a sub-scanline covers whole are counted, and their weight added once a row.
  std::vector<int> whole(static_cast<std::size_t>(m.w) + 1);  // zeros again after each row
  each_row(0, m.h, [&](int row) {
    float* line = &m.cov[static_cast<std::size_t>(row) * m.w];
    bool any_whole = false;
    for (int s = 0; s < kSubRows; ++s) {
      double sy = m.y + row + (s + 0.5) / kSubRows;
      while (next < edges.size() && edges[next].ymin <= sy) active.push_back(&edges[next++]);
      active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return e->ymax <= sy; }),
                   active.end());
      xs.clear();
      for (const Edge* e : active)
        if (e->ymin <= sy) xs.push_back({e->x_at_ymin + (sy - e->ymin) * e->dxdy - m.x, e->dir});
      std::sort(xs.begin(), xs.end());
      int wind = 0;
      double start = 0;
      for (auto [x, dir] : xs) {
        bool was_in = rule == FillRule::NonZero ? wind != 0 : (wind & 1) != 0;
        wind += dir;
        bool is_in = rule == FillRule::NonZero ? wind != 0 : (wind & 1) != 0;
        if (!was_in && is_in) start = x;
        if (was_in && !is_in) {
          double xa = std::max(0.0, start), xb = std::min(static_cast<double>(m.w), x);
          if (xb <= xa) continue;
          int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
          if (ia == ib) {
            line[ia] += static_cast<float>(xb - xa) * wgt;
            continue;
          }
          line[ia] += static_cast<float>(ia + 1 - xa) * wgt;
          if (ia + 1 < ib) {
            ++whole[ia + 1];
            --whole[ib];
            any_whole = true;
          }
          if (ib < m.w) line[ib] += static_cast<float>(xb - ib) * wgt;
        }
      }
    }
    if (any_whole) {
      for (int i = 0, n = 0; i < m.w; ++i) {
        n += whole[i];
        whole[i] = 0;
        if (n) line[i] += static_cast<float>(n) * wgt;
      }
      whole[m.w] = 0;
    }
  });
  fill_mask(m, f);
}

void Painter::fill_mask(const Mask& m, const Fill& f) {
  const State& st = states_.back();
  const double* t = st.m;
  double det = t[0] * t[3] - t[1] * t[2];
  if (det == 0 || m.w <= 0 || m.h <= 0) return;
  // Gradients are given in the painter's space: map each pixel centre back into it.
  double i0 = t[3] / det, i2 = -t[2] / det, i1 = -t[1] / det, i3 = t[0] / det;
  bool solid = f.kind == Fill::Kind::Solid || f.stops.size() == 1;
  // The stops premultiplied once, not per pixel.
  std::vector<PxF> stop_px;
  for (const Stop& s : f.stops) stop_px.push_back(premul(s.c));
  const PxF sc = stop_px[0];
  const double lx = f.x1 - f.x0, ly = f.y1 - f.y0, len2 = lx * lx + ly * ly;
  const std::size_t ns = f.stops.size();
  auto gradient = [&](double x, double y) -> PxF {
    double g;
    if (f.kind == Fill::Kind::Linear) {
      g = len2 > 0 ? ((x - f.x0) * lx + (y - f.y0) * ly) / len2 : 0;
    } else {
      double dx = x - f.x0, dy = y - f.y0;
      g = f.r > 0 ? std::sqrt(dx * dx + dy * dy) / f.r : 0;
    }
    g = clamp01(g);
    if (g <= f.stops.front().t) return stop_px.front();
    if (g >= f.stops.back().t) return stop_px.back();
    std::size_t i = 1;
    while (i < ns && f.stops[i].t < g) ++i;
    double span = f.stops[i].t - f.stops[i - 1].t;
    float k = static_cast<float>(span > 0 ? (g - f.stops[i - 1].t) / span : 0);
    const PxF &a = stop_px[i - 1], &b = stop_px[i];
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
  };
  // A linear gradient whose direction has no part along the rows (the usual top-to-bottom
  // shading, untransformed) has one colour a row: the terms that would vary are zeros.
  const bool by_row = !solid && f.kind == Fill::Kind::Linear && (i0 == 0 || lx == 0) && (i1 == 0 || ly == 0);
  float alpha = static_cast<float>(st.alpha);
  grow(m.x, m.y, m.x + m.w, m.y + m.h);
  with_mode(st.mode, [&](auto mode) {
    each_row(0, m.h, [&](int j) {
      const float* cov_row = &m.cov[static_cast<std::size_t>(j) * m.w];
      Px* dst = row(m.y + j) + m.x;
      PxF row_colour = sc;
      if (by_row) {
        double dx = m.x + 0.5 - t[4], dy = m.y + j + 0.5 - t[5];
        row_colour = gradient(i0 * dx + i2 * dy, i1 * dx + i3 * dy);
      }
      for (int i = 0; i < m.w; ++i) {
        float cov = std::min(1.0f, cov_row[i]) * alpha;
        if (cov <= 0) continue;
        PxF s = row_colour;
        if (!solid && !by_row) {
          double dx = m.x + i + 0.5 - t[4], dy = m.y + j + 0.5 - t[5];
          s = gradient(i0 * dx + i2 * dy, i1 * dx + i3 * dy);
        }
        s = {s.r * cov, s.g * cov, s.b * cov, s.a * cov};
        blend_px<decltype(mode)::value>(dst[i], s);
      }
    });
  });
}

void Painter::rect(double x, double y, double w, double h, const Fill& f) { fill(Path::rect(x, y, w, h), f); }
void Painter::round_rect(double x, double y, double w, double h, double radius, const Fill& f) {
  fill(Path::round_rect(x, y, w, h, radius), f);
}
void Painter::circle(double cx, double cy, double r, const Fill& f) { fill(Path::circle(cx, cy, r), f); }
void Painter::ellipse(double cx, double cy, double rx, double ry, const Fill& f) {
  fill(Path::ellipse(cx, cy, rx, ry), f);
}
void Painter::polygon(const std::vector<Vec>& pts, const Fill& f) { fill(Path::polygon(pts), f); }

void Painter::stroke_contour(const std::vector<Vec>& in, bool closed, double width, Path& out) const {
  std::vector<Vec> pts;
  for (Vec v : in)
    if (pts.empty() || korv::hypot(v.x - pts.back().x, v.y - pts.back().y) > 1e-9) pts.push_back(v);
  if (closed && pts.size() > 2 && korv::hypot(pts[0].x - pts.back().x, pts[0].y - pts.back().y) <= 1e-9)
    pts.pop_back();
  double hw = width / 2;
  if (pts.size() == 1) {
    add_positive(out, circle_pts(pts[0].x, pts[0].y, hw, hw));
    return;
  }
  std::size_t n = pts.size();
  std::size_t segs = closed ? n : n - 1;
  auto normal = [&](std::size_t i) {
    Vec a = pts[i], b = pts[(i + 1) % n];
    double len = korv::hypot(b.x - a.x, b.y - a.y);
    return Vec{-(b.y - a.y) / len * hw, (b.x - a.x) / len * hw};
  };
  for (std::size_t i = 0; i < segs; ++i) {
    Vec a = pts[i], b = pts[(i + 1) % n], nv = normal(i);
    add_positive(out, {{a.x + nv.x, a.y + nv.y}, {b.x + nv.x, b.y + nv.y}, {b.x - nv.x, b.y - nv.y}, {a.x - nv.x, a.y - nv.y}});
  }
  // Joins: a round one where the line turns sharply, a bevel (indistinguishable) elsewhere.
  for (std::size_t i = 0; i < n; ++i) {
    bool end = !closed && (i == 0 || i == n - 1);
    if (end) {
      add_positive(out, circle_pts(pts[i].x, pts[i].y, hw, hw));
      continue;
    }
    Vec n0 = normal((i + n - 1) % n), n1 = normal(i);
    double cosang = (n0.x * n1.x + n0.y * n1.y) / (hw * hw);
    Vec v = pts[i];
    if (cosang < 0.96) {
      add_positive(out, circle_pts(v.x, v.y, hw, hw));
    } else {
      add_positive(out, {v, {v.x + n0.x, v.y + n0.y}, {v.x + n1.x, v.y + n1.y}});
      add_positive(out, {v, {v.x - n0.x, v.y - n0.y}, {v.x - n1.x, v.y - n1.y}});
    }
  }
}

void Painter::stroke(const Path& path, double width, const Fill& f) {
  if (width <= 0) return;
  Path shape;
  for (const auto& c : path.contours)
    if (!c.pts.empty()) stroke_contour(c.pts, c.closed, width, shape);
  save();
  set_fill_rule(FillRule::NonZero);
  fill(shape, f);
  restore();
}

void Painter::line(double x0, double y0, double x1, double y1, double width, const Fill& f) {
  stroke(Path::polyline({{x0, y0}, {x1, y1}}), width, f);
}
void Painter::polyline(const std::vector<Vec>& pts, double width, const Fill& f, bool closed) {
  stroke(closed ? Path::polygon(pts) : Path::polyline(pts), width, f);
}
void Painter::circle_outline(double cx, double cy, double r, double width, const Fill& f) {
  ellipse_outline(cx, cy, r, r, width, f);
}
void Painter::ellipse_outline(double cx, double cy, double rx, double ry, double width, const Fill& f) {
  Path ring = Path::ellipse(cx, cy, rx + width / 2, ry + width / 2);
  if (rx > width / 2 && ry > width / 2) ring.add(Path::ellipse(cx, cy, rx - width / 2, ry - width / 2));
  save();
  set_fill_rule(FillRule::EvenOdd);
  fill(ring, f);
  restore();
}
void Painter::round_rect_outline(double x, double y, double w, double h, double radius, double width, const Fill& f) {
  double hw = width / 2;
  Path ring = Path::round_rect(x - hw, y - hw, w + width, h + width, radius + hw);
  if (w > width && h > width) ring.add(Path::round_rect(x + hw, y + hw, w - width, h - width, std::max(0.0, radius - hw)));
  save();
  set_fill_rule(FillRule::EvenOdd);
  fill(ring, f);
  restore();
}

void Painter::soft_disc(double cx, double cy, double r, Ink c, double hardness) {
  hardness = clamp01(hardness);
  std::vector<Stop> stops{{0, c}, {hardness, c}, {1, with_alpha(c, 0)}};
  circle(cx, cy, r, Fill::radial(cx, cy, r, std::move(stops)));
}

void Painter::image(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy) {
  const State& st = states_.back();
  if (sw > 0 && sh > 0) grow(dx, dy, dx + sw, dy + sh);
  // Opaque pixels pasted at full strength over anything come out as they are.
  const auto& unit = byte_to_unit();
  const bool plain = st.alpha == 1 && st.mode == Mode::Over;
  with_mode(st.mode, [&](auto mode) {
    for (int j = 0; j < sh; ++j)
      for (int i = 0; i < sw; ++i) {
        int x = dx + i, y = dy + j, u = sx + i, v = sy + j;
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || u < 0 || v < 0 || u >= src.w || v >= src.h) continue;
        std::uint32_t p = src.at(u, v);
        if (px_a(p) == 0) continue;
        if (plain && px_a(p) == 255) {
          row(y)[x] = {unit[px_r(p)], unit[px_g(p)], unit[px_b(p)], 1.0f};
          continue;
        }
        PxF s = premul(ink(px_r(p), px_g(p), px_b(p), px_a(p)), st.alpha);
        blend_px<decltype(mode)::value>(row(y)[x], s);
      }
  });
}

void Painter::grow(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w_), y1 = std::min(y1, h_);
  if (x0 >= x1 || y0 >= y1) return;
  widen_band(top(), y0, y1);
  Box& b = top().box;
  if (b.empty())
    b = {x0, y0, x1, y1};
  else
    b = {std::min(b.x0, x0), std::min(b.y0, y0), std::max(b.x1, x1), std::max(b.y1, y1)};
}

void Painter::widen_band(Layer& l, int y0, int y1) {
  if (!l.px.empty() && y0 >= l.y0 && y1 <= l.y1) return;
  int n0 = y0, n1 = y1;
  if (!l.px.empty()) {
    // Widened by half as much again on the side that grows, so a painter working its way
    // down a backdrop moves its rows a few times, not once a shape.
    n0 = std::min(n0, l.y0), n1 = std::max(n1, l.y1);
    int extra = std::max(16, (n1 - n0) / 2);
    if (n0 < l.y0) n0 = std::max(0, n0 - extra);
    if (n1 > l.y1) n1 = std::min(h_, n1 + extra);
  }
  Layer wider;
  wider.px = take_scratch(static_cast<std::size_t>(n1 - n0) * w_);
  wider.y0 = n0, wider.y1 = n1;
  wider.box = l.box;
  for (int y = l.box.y0; y < l.box.y1; ++y)
    std::copy(l.row(y, w_) + l.box.x0, l.row(y, w_) + l.box.x1, wider.row(y, w_) + l.box.x0);
  l = std::move(wider);  // the narrower plane is freed, not kept: its size rarely comes again
}

Painter::Box Painter::reach(const Box& b, int margin) const {
  if (b.empty()) return {};
  return {std::max(0, b.x0 - margin), std::max(0, b.y0 - margin), std::min(w_, b.x1 + margin),
          std::min(h_, b.y1 + margin)};
}

void Painter::push_layer() { layers_.emplace_back(); }  // its rows come as it is painted

void Painter::pop_layer(const Fx& fx) {
  if (layers_.size() < 2) return;
  if (fx.outline_width > 0) outline(fx.outline, fx.outline_width);
  if (fx.glow_radius > 0) glow(fx.glow, fx.glow_radius);
  if (fx.shadow.a > 0) shadow(fx.shadow_dx, fx.shadow_dy, fx.shadow_blur, fx.shadow);
  Layer src = std::move(top());
  layers_.pop_back();
  const Box& b = src.box;
  float op = static_cast<float>(clamp01(fx.opacity));
  if (op == 1 && top().box.empty() && !b.empty()) {
    // Over nothing at full strength a layer comes out as it is: it becomes the layer below
    // (no second plane, no compositing), less what compositing would skip.
    each_row(b.y0, b.y1, [&](int y) {
      Px* r = src.row(y, w_);
      for (int x = b.x0; x < b.x1; ++x)
        if (r[x].a <= 0) r[x] = Px{0, 0, 0, 0};
    });
    give_scratch(top(), w_);
    top() = std::move(src);
    return;
  }
  grow(b.x0, b.y0, b.x1, b.y1);
  each_row(b.y0, b.y1, [&](int y) {
    const Px* srow = src.row(y, w_);
    Px* drow = row(y);
    for (int x = b.x0; x < b.x1; ++x) {
      Px s = srow[x];
      if (s.a <= 0) continue;
      s = {s.r * op, s.g * op, s.b * op, s.a * op};
      Px& d = drow[x];
      d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
    }
  });
  give_scratch(src, w_);
}

std::vector<float> Painter::alpha_plane(const Box& b) const {
  std::vector<float> a(static_cast<std::size_t>(b.w()) * b.h());
  // Clear outside the painted box: only the box's part of b is read.
  const Box& in = top().box;
  for (int y = std::max(b.y0, in.y0); y < std::min(b.y1, in.y1); ++y)
    for (int x = std::max(b.x0, in.x0); x < std::min(b.x1, in.x1); ++x)
      a[static_cast<std::size_t>(y - b.y0) * b.w() + (x - b.x0)] = row(y)[x].a;
  return a;
}

void Painter::put_behind(const std::vector<float>& cover, const Box& b, Ink c) {
  PxF s0 = premul(c);
  grow(b.x0, b.y0, b.x1, b.y1);
  each_row(b.y0, b.y1, [&](int y) {
    const float* crow = &cover[static_cast<std::size_t>(y - b.y0) * b.w()];
    Px* dst = row(y);
    for (int x = b.x0; x < b.x1; ++x) {
      float cv = std::min(1.0f, crow[x - b.x0]);
      if (cv <= 0) continue;
      Px& d = dst[x];
      float f = cv * (1 - d.a);
      d = {d.r + s0.r * f, d.g + s0.g * f, d.b + s0.b * f, d.a + s0.a * f};
    }
  });
}

void Painter::outline(Ink c, double width) {
  if (width <= 0 || w_ <= 0 || h_ <= 0 || top().box.empty()) return;
  int rad = static_cast<int>(std::ceil(width + 1));
  // The rim reaches `rad` beyond the painted box; read the opacity from a copy of it with a
  // clear border of `rad` all round, so that no tap needs a bounds check.
  Box b = reach(top().box, rad);
  const int pw = b.w() + 2 * rad, ph = b.h() + 2 * rad;
  std::vector<float> a(static_cast<std::size_t>(pw) * ph);
  const Box& in = top().box;  // clear outside it
  for (int y = in.y0; y < in.y1; ++y)
    for (int x = in.x0; x < in.x1; ++x)
      a[static_cast<std::size_t>(y - b.y0 + rad) * pw + (x - b.x0 + rad)] = row(y)[x].a;
  struct Tap {
    std::ptrdiff_t off;
    float w;
  };
  std::vector<Tap> taps;
  for (int dy = -rad; dy <= rad; ++dy)
    for (int dx = -rad; dx <= rad; ++dx) {
      // A painted pixel's neighbour at distance d lies d - 1/2 beyond its edge.
      double wgt = clamp01(width + 1 - korv::hypot(dx, dy));
      if (wgt > 0) taps.push_back({static_cast<std::ptrdiff_t>(dy) * pw + dx, static_cast<float>(wgt)});
    }
  // Each pixel takes the most of its taps. A tap at a time along the whole row, with no
  // branch in the loop, runs several pixels at once; the most of the same values is the
  // same in any order (none is below zero), so every pixel comes out as tap by tap.
  std::vector<float> out(static_cast<std::size_t>(b.w()) * b.h());
  each_row(0, b.h(), [&](int y) {
    const float* p = &a[static_cast<std::size_t>(y + rad) * pw + rad];
    float* o = &out[static_cast<std::size_t>(y) * b.w()];
    const int n = b.w();
    for (const Tap& t : taps) {
      const float* q = p + t.off;
      const float w = t.w;
      for (int x = 0; x < n; ++x) o[x] = std::max(o[x], q[x] * w);
    }
    for (int x = 0; x < n; ++x)
      if (p[x] >= 0.999f) o[x] = 0;  // fully painted: the rim would not show here
  });
  put_behind(out, b, c);
}

void Painter::glow(Ink c, double radius) {
  if (radius <= 0 || top().box.empty()) return;
  int r = std::max(1, static_cast<int>(std::lround(radius / 3)));
  Box b = reach(top().box, 3 * r);  // three box blurs spread the halo 3 r
  std::vector<float> a = alpha_plane(b);
  box_blur_n<1>(a, b.w(), b.h(), r);
  for (float& v : a) v = std::min(1.0f, v * 1.6f);
  put_behind(a, b, c);
}

void Painter::shadow(double dx, double dy, double blur_radius, Ink c) {
  if (top().box.empty()) return;
  int ox = static_cast<int>(std::lround(dx)), oy = static_cast<int>(std::lround(dy));
  int r = std::max(0, static_cast<int>(std::lround(blur_radius / 3)));
  const Box& from = top().box;
  Box moved{std::max(0, from.x0 + ox), std::max(0, from.y0 + oy), std::min(w_, from.x1 + ox),
            std::min(h_, from.y1 + oy)};
  if (moved.empty()) return;
  Box b = reach(moved, 3 * r);
  std::vector<float> s(static_cast<std::size_t>(b.w()) * b.h());
  for (int y = moved.y0; y < moved.y1; ++y)
    for (int x = moved.x0; x < moved.x1; ++x)
      s[static_cast<std::size_t>(y - b.y0) * b.w() + (x - b.x0)] = row(y - oy)[x - ox].a;
  box_blur_n<1>(s, b.w(), b.h(), r);
  put_behind(s, b, c);
}

void Painter::blur(double radius) {
  int r = static_cast<int>(std::lround(radius / 3));
  if (r < 1 || top().box.empty()) return;
  Box b = reach(top().box, 3 * r);
  std::vector<float> data(static_cast<std::size_t>(b.w()) * b.h() * 4);
  const Box& in = top().box;  // clear outside it
  for (int y = in.y0; y < in.y1; ++y)
    for (int x = in.x0; x < in.x1; ++x) {
      const Px& p = row(y)[x];
      float* d = &data[(static_cast<std::size_t>(y - b.y0) * b.w() + (x - b.x0)) * 4];
      d[0] = p.r, d[1] = p.g, d[2] = p.b, d[3] = p.a;
    }
  box_blur_n<4>(data, b.w(), b.h(), r);
  grow(b.x0, b.y0, b.x1, b.y1);
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      const float* d = &data[(static_cast<std::size_t>(y - b.y0) * b.w() + (x - b.x0)) * 4];
      row(y)[x] = {d[0], d[1], d[2], d[3]};
    }
}

// A premultiplied pixel with its colour times f, kept within its own alpha.
template <class Px>
static Px brightened(Px p, float f) {
  return {std::clamp(p.r * f, 0.0f, p.a), std::clamp(p.g * f, 0.0f, p.a), std::clamp(p.b * f, 0.0f, p.a), p.a};
}

// Grain, speckle and mottle change painted pixels only, all of which lie in the box.
void Painter::grain(double amount, double cell, std::uint32_t seed) {
  cell = std::max(cell, 0.5);
  const Box& b = top().box;
  if (b.empty()) return;
  FbmRows noise(x0_ + b.x0, x0_ + b.x1 - 1, cell, seed);
  std::vector<float> factor;
  each_row(b.y0, b.y1, [&](int y) {
    noise.row(y0_ + y);
    noise.factors(amount, factor);
    Px* line = row(y);
    for (int x = b.x0; x < b.x1; ++x) {
      Px& p = line[x];
      if (p.a <= 0) continue;
      p = brightened(p, factor[static_cast<std::size_t>(x - b.x0)]);
    }
  });
}

void Painter::speckle(double amount, std::uint32_t seed) {
  const Box& b = top().box;
  for (int y = b.y0; y < b.y1; ++y) {
    const std::uint32_t key = row_key(y0_ + y, seed);
    for (int x = b.x0; x < b.x1; ++x) {
      Px& p = row(y)[x];
      if (p.a <= 0) continue;
      p = brightened(p, static_cast<float>(1 + amount * (hash_in_row(x0_ + x, key) * 2 - 1)));
    }
  }
}

void Painter::mottle(Ink c, double cell, double threshold, double soft, std::uint32_t seed) {
  cell = std::max(cell, 0.5);
  soft = std::max(soft, 1e-3);
  PxF s = premul(c);
  const Box& b = top().box;
  if (b.empty()) return;
  FbmRows noise(x0_ + b.x0, x0_ + b.x1 - 1, cell, seed);
  for (int y = b.y0; y < b.y1; ++y) {
    noise.row(y0_ + y);
    for (int x = b.x0; x < b.x1; ++x) {
      Px& p = row(y)[x];
      if (p.a <= 0) continue;
      double n = noise.at(x0_ + x);
      double t = clamp01((n - threshold) / soft);
      float k = static_cast<float>(t * t * (3 - 2 * t)) * s.a;
      if (k <= 0) continue;
      float ca = s.a > 0 ? p.a / s.a : 0;
      p = {p.r * (1 - k) + s.r * ca * k, p.g * (1 - k) + s.g * ca * k, p.b * (1 - k) + s.b * ca * k, p.a};
    }
  }
}

void Painter::clear() {
  const Box& b = top().box;
  for (int y = b.y0; y < b.y1; ++y) std::fill(row(y) + b.x0, row(y) + b.x1, Px{0, 0, 0, 0});
  // The painter's own pixels keep their box: finish() must write the cleared ones back.
  if (layers_.size() > 1) top().box = {};
}

Ink Painter::pixel(int x, int y) const {
  const Box& b = top().box;  // clear outside it
  if (x < b.x0 || y < b.y0 || x >= b.x1 || y >= b.y1) return kInkClear;
  const Px& p = row(y)[x];
  return to_ink({p.r, p.g, p.b, p.a});
}

// --- sprites ------------------------------------------------------------------------------

SpriteBuilder::SpriteBuilder(std::string name, int w, int h, int frames) {
  spr_.name = std::move(name);
  spr_.w = std::max(1, w);
  spr_.h = std::max(1, h);
  spr_.frames = std::max(1, frames);
  spr_.sheet = Image::make(spr_.w * spr_.frames, spr_.h, 0);
  spr_.bbox_right = spr_.w - 1;
  spr_.bbox_bottom = spr_.h - 1;
}
SpriteBuilder& SpriteBuilder::origin(double x, double y) {
  spr_.xorig = x;
  spr_.yorig = y;
  return *this;
}
SpriteBuilder& SpriteBuilder::origin_centre() { return origin(spr_.w / 2.0, spr_.h / 2.0); }
SpriteBuilder& SpriteBuilder::bbox(int left, int top, int right, int bottom) {
  box_ = Box::Explicit;
  spr_.bbox_left = left, spr_.bbox_top = top, spr_.bbox_right = right, spr_.bbox_bottom = bottom;
  return *this;
}
SpriteBuilder& SpriteBuilder::bbox_full() { return bbox(0, 0, spr_.w - 1, spr_.h - 1); }
SpriteBuilder& SpriteBuilder::bbox_alpha(int threshold) {
  box_ = Box::Alpha;
  threshold_ = std::clamp(threshold, 1, 255);
  return *this;
}
SpriteBuilder& SpriteBuilder::paint(const FramePainter& fn) {
  // The sheet was made clear, and each frame's painter writes only its own frame.
  for (int f = 0; f < spr_.frames; ++f) {
    Painter p(spr_.sheet, f * spr_.w, 0, spr_.w, spr_.h, painted_ ? Painter::Start::AsIs : Painter::Start::Blank);
    fn(p, f);
  }
  painted_ = true;
  return *this;
}
Sprite SpriteBuilder::build() {
  if (box_ == Box::Alpha) auto_bbox(spr_, threshold_);
  return std::move(spr_);  // no second copy of a big sheet
}
Sprite& SpriteBuilder::add_to(Assets& assets) { return assets.add_sprite(build()); }

Sprite& make_sprite(Assets& assets, const std::string& name, int w, int h, int frames, double xorig, double yorig,
                    const FramePainter& fn) {
  return SpriteBuilder(name, w, h, frames).origin(xorig, yorig).paint(fn).add_to(assets);
}

void auto_bbox(Sprite& s, int threshold) {
  int l = s.w, t = s.h, r = -1, b = -1;
  for (int f = 0; f < s.frames; ++f)
    for (int y = 0; y < s.h; ++y) {
      auto hit = [&](int x) {
        int sx = f * s.w + x;
        return sx < s.sheet.w && y < s.sheet.h && px_a(s.sheet.at(sx, y)) >= threshold;
      };
      // A row's first and last such pixel are all it adds (an opaque row: two reads).
      int first = 0;
      while (first < s.w && !hit(first)) ++first;
      if (first == s.w) continue;
      int last = s.w - 1;
      while (!hit(last)) --last;
      l = std::min(l, first), t = std::min(t, y), r = std::max(r, last), b = std::max(b, y);
    }
  if (r < 0) {
    l = 0, t = 0, r = s.w - 1, b = s.h - 1;
  }
  s.bbox_left = l, s.bbox_top = t, s.bbox_right = r, s.bbox_bottom = b;
}

}  // namespace korv::art
