// sin, cos and tan, in radians and in degrees (runtime/portable_math.h).
//
// An argument is brought into [-pi/4, pi/4] about its nearest multiple n of pi/2, as a
// double and its rest, and n mod 4 picks the kernel and the sign. Moderate arguments take
// off n * pi/2 in 33-bit pieces, each product exact, with more pieces where the result
// cancels; huge ones are multiplied by 2/pi held as a long run of its bits, in integers.
// Degrees reduce exactly by whole multiples of 90 before turning into radians.
//
// The kernels are the minimax polynomials of fdlibm (k_sin, k_cos, k_tan), accurate to
// within one unit in the last place.
//
// The kernels and their coefficients follow fdlibm, whose notice they keep:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted,
//   provided that this notice is preserved.
#include <cmath>
#include <cstdint>

#include "runtime/exact_ops.h"
#include "runtime/portable_math.h"

namespace korv {

namespace {

using exact::Pair;

constexpr double kPio4 = 0x1.921fb54442d18p-1;

// --- kernels on [-pi/4, pi/4], for the argument x + y (|y| <= ulp(x) / 2) ---

constexpr double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
                 S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26, S6 = 0x1.5d93a5acfd57cp-33;

double sin_kernel(double x, double y) {
  const double z = x * x, w = z * z, v = z * x;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

constexpr double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb1590p-16,
                 C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29, C6 = -0x1.8fae9be8838d4p-37;

double cos_kernel(double x, double y) {
  const double z = x * x, w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z, a = 1.0 - hz;
  return a + (((1.0 - a) - hz) + (z * r - x * y));
}

constexpr double T[13] = {0x1.5555555555563p-2,  0x1.111111110fe7ap-3,  0x1.ba1ba1bb341fep-5,
                          0x1.664f48406d637p-6,  0x1.226e3e96e8493p-7,  0x1.d6d22c9560328p-9,
                          0x1.7dbc8fee08315p-10, 0x1.344d8f2f26501p-11, 0x1.026f71a8d1068p-12,
                          0x1.47e88a03792a6p-14, 0x1.2b80f32f0a7e9p-14, -0x1.375cbdb605373p-16,
                          0x1.b2a7074bf7ad4p-16};
constexpr double kPio4Lo = 0x1.1a62633145c07p-55;

double without_low_word(double x) { return exact::from_bits(exact::bits_of(x) & 0xffffffff00000000ull); }

// tan(x + y), or -1 / tan(x + y) when `cot`.
double tan_kernel(double x, double y, bool cot) {
  // Near pi/4 the series converges slowly: work with pi/4 - |x| instead.
  const bool far = std::fabs(x) >= 0x1.59428p-1;
  const double sign = x < 0 ? -1.0 : 1.0;
  if (far) {
    if (x < 0) {
      x = -x;
      y = -y;
    }
    x = (kPio4 - x) + (kPio4Lo - y);
    y = 0.0;
  }
  double z = x * x, w = z * z;
  // x^5 (T1 + x^2 T2 + ...) as its odd and even halves in x^4.
  double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
  double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
  double s = z * x;
  r = y + z * (s * (r + v) + y);
  r += T[0] * s;
  w = x + r;
  if (far) {
    v = cot ? -1.0 : 1.0;
    return sign * (v - 2.0 * (x - (w * w / (w + v) - r)));
  }
  if (!cot) return w;
  // -1 / (x + r), keeping the bits a plain division would lose.
  z = without_low_word(w);
  v = r - (z - x);
  const double a = -1.0 / w;
  const double t = without_low_word(a);
  s = 1.0 + t * z;
  return t + a * (s + t * v);
}

// --- reduction of radians: x = n * pi/2 + (y.hi + y.lo) ---

constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
constexpr double kPio2_1 = 0x1.921fb54400000p+0, kPio2_1t = 0x1.0b4611a626331p-34;
constexpr double kPio2_2 = 0x1.0b4611a600000p-34, kPio2_2t = 0x1.3198a2e037073p-69;
constexpr double kPio2_3 = 0x1.3198a2e000000p-69, kPio2_3t = 0x1.b839a252049c1p-104;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;

// Below this n stays under 2^20 and n times a 33-bit piece of pi/2 is exact.
constexpr double kModerate = 0x1.921fbp+20;

int reduce_moderate(double x, Pair& y) {
  const double fn = exact::nearest_whole(x * kInvPio2);
  double r = x - fn * kPio2_1;
  double w = fn * kPio2_1t;
  y.hi = r - w;
  const int ex = exact::exponent_field(x);
  if (ex - exact::exponent_field(y.hi) > 16) {  // the first piece cancelled many bits: a second
    double t = r;
    w = fn * kPio2_2;
    r = t - w;
    w = fn * kPio2_2t - ((t - r) - w);
    y.hi = r - w;
    if (ex - exact::exponent_field(y.hi) > 49) {  // and a third, which covers every double
      t = r;
      w = fn * kPio2_3;
      r = t - w;
      w = fn * kPio2_3t - ((t - r) - w);
      y.hi = r - w;
    }
  }
  y.lo = (r - y.hi) - w;
  return static_cast<int>(fn);
}

// 2/pi as 32-bit words, most significant first: 2/pi = sum of kTwoOverPi[k] * 2^(-32 (k + 1)).
// Enough words for the largest double's exponent and eight words past it.
constexpr std::uint32_t kTwoOverPi[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D};

constexpr int kWindow = 8;                // words of 2/pi multiplied
constexpr int kProduct = kWindow + 2;     // words of the product

// 64 bits of the product starting at bit `lo` (bits past its top read as 0).
std::uint64_t bits_at(const std::uint32_t (&p)[kProduct], int lo) {
  auto word = [&](int i) -> std::uint64_t { return i >= 0 && i < kProduct ? p[i] : 0; };
  const int w = lo / 32, sh = lo % 32;
  const std::uint64_t low = word(w) | word(w + 1) << 32;
  return sh == 0 ? low : (low >> sh) | (word(w + 2) << (64 - sh));
}

// For |x| >= kModerate (finite): x * 2/pi in integers, exact to far more bits than any
// double's distance from a multiple of pi/2 needs.
int reduce_huge(double x, Pair& y) {
  const std::uint64_t b = exact::bits_of(x);
  const int e = static_cast<int>((b >> 52) & 0x7ff) - 1075;  // |x| = m * 2^e
  const std::uint64_t m = (b & 0xfffffffffffffull) | (1ull << 52);
  // Words of 2/pi before k0 only add multiples of 4 to x * 2/pi: they are left out.
  const int k0 = e >= 2 ? (e - 2) / 32 : 0;
  std::uint32_t p[kProduct] = {};
  const std::uint64_t m_lo = m & 0xffffffffu, m_hi = m >> 32;
  for (int j = 0; j < kWindow; ++j) {  // little-endian: word j of the window is kTwoOverPi[k0 + 7 - j]
    const std::uint64_t t = kTwoOverPi[k0 + kWindow - 1 - j];
    std::uint64_t carry = 0;
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t s = static_cast<std::uint64_t>(p[j + i]) + t * (i == 0 ? m_lo : m_hi) + carry;
      p[j + i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
    for (int k = j + 2; carry != 0 && k < kProduct; ++k) {
      const std::uint64_t s = static_cast<std::uint64_t>(p[k]) + carry;
      p[k] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
  }
  // The point sits `point` bits from the bottom: two bits of quadrant above it, the
  // fraction of a quarter turn below.
  const int point = 32 * (k0 + kWindow) - e;
  int n = static_cast<int>(bits_at(p, point) & 3);
  std::uint64_t f[3] = {bits_at(p, point - 192), bits_at(p, point - 128), bits_at(p, point - 64)};
  double sign = 1.0;
  if (f[2] >> 63) {  // half a quarter turn or more: count from the next multiple, backwards
    ++n;
    sign = -1.0;
    std::uint64_t carry = 1;
    for (std::uint64_t& word : f) {
      word = ~word + carry;
      carry = carry && word == 0;
    }
  }
  // Normalise the 192-bit fraction and take two doubles' worth of its bits.
  int lz = 0;
  while (lz < 192 && !(f[2] >> 63)) {
    f[2] = f[2] << 1 | f[1] >> 63;
    f[1] = f[1] << 1 | f[0] >> 63;
    f[0] <<= 1;
    ++lz;
  }
  const double scale = exact::from_bits(static_cast<std::uint64_t>(1023 - 53 - lz) << 52);
  const double hi = static_cast<double>(f[2] >> 11) * scale;
  const double lo = static_cast<double>((f[2] & 0x7ff) << 42 | f[1] >> 22) * (scale * 0x1p-53);
  // Quarter turns to radians.
  Pair r = exact::two_prod(hi, kPio2Hi);
  r.lo += hi * kPio2Lo + lo * kPio2Hi;
  r = exact::fast_two_sum(r.hi, r.lo);
  y.hi = sign * r.hi;
  y.lo = sign * r.lo;
  if (x < 0) {
    y.hi = -y.hi;
    y.lo = -y.lo;
    n = -n;
  }
  return n;
}

// The quadrant n of finite x and x - n pi/2.
int quadrant(double x, Pair& y) {
  if (std::fabs(x) <= kPio4) {
    y = {x, 0.0};
    return 0;
  }
  return std::fabs(x) < kModerate ? reduce_moderate(x, y) : reduce_huge(x, y);
}

// --- reduction of degrees: d = n * 90 + t exactly, |t| <= 45, then t in radians ---

constexpr double kRadPerDegHi = 0x1.1df46a2529d39p-6, kRadPerDegLo = 0x1.5c1d8becdd291p-62;

int reduce_degrees(double d, Pair& y) {
  const double r = std::fabs(d) < 360 ? d : std::fmod(d, 360.0);
  const double q = exact::nearest_whole(r * (1.0 / 90));
  // Exact: r and 90 q are both whole multiples of ulp(r), and so is their small difference.
  const double t = r - q * 90;
  Pair p = exact::two_prod(t, kRadPerDegHi);
  p.lo += t * kRadPerDegLo;
  y = exact::fast_two_sum(p.hi, p.lo);
  return static_cast<int>(q);
}

double sin_of(int n, const Pair& y) {
  switch (n & 3) {
    case 0: return sin_kernel(y.hi, y.lo);
    case 1: return cos_kernel(y.hi, y.lo);
    case 2: return -sin_kernel(y.hi, y.lo);
    default: return -cos_kernel(y.hi, y.lo);
  }
}

double cos_of(int n, const Pair& y) {
  switch (n & 3) {
    case 0: return cos_kernel(y.hi, y.lo);
    case 1: return -sin_kernel(y.hi, y.lo);
    case 2: return -cos_kernel(y.hi, y.lo);
    default: return sin_kernel(y.hi, y.lo);
  }
}

// An exact zero takes the sign of the angle for sine and is +0 for cosine, so that
// dsin(-d) is -dsin(d) and dcos(-d) is dcos(d) to the bit.
double tidy_sin(double s, double degrees) { return s == 0 ? std::copysign(0.0, degrees) : s; }
double tidy_cos(double c) { return c == 0 ? 0.0 : c; }

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x;
  Pair y;
  const int n = quadrant(x, y);
  return sin_of(n, y);
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  Pair y;
  const int n = quadrant(x, y);
  return cos_of(n, y);
}

void sincos(double x, double& s, double& c) {
  s = c = x - x;  // NaN for inf and NaN
  if (!std::isfinite(x)) return;
  Pair y;
  const int n = quadrant(x, y);
  s = sin_of(n, y);
  c = cos_of(n, y);
}

double tan(double x) {
  if (std::fabs(x) < 0x1p-27) return x;
  if (!std::isfinite(x)) return x - x;
  Pair y;
  const int n = quadrant(x, y);
  return tan_kernel(y.hi, y.lo, n & 1);
}

double dsin(double degrees) {
  if (!std::isfinite(degrees)) return degrees - degrees;
  Pair y;
  const int n = reduce_degrees(degrees, y);
  return tidy_sin(sin_of(n, y), degrees);
}

double dcos(double degrees) {
  if (!std::isfinite(degrees)) return degrees - degrees;
  Pair y;
  const int n = reduce_degrees(degrees, y);
  return tidy_cos(cos_of(n, y));
}

void dsincos(double degrees, double& s, double& c) {
  s = c = degrees - degrees;
  if (!std::isfinite(degrees)) return;
  Pair y;
  const int n = reduce_degrees(degrees, y);
  s = tidy_sin(sin_of(n, y), degrees);
  c = tidy_cos(cos_of(n, y));
}

}  // namespace korv
