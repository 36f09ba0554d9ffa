// Error-free sums and products of doubles, and a double's bits: the pieces the game's
// portable maths is built from (runtime/portable_math.h).
//
// A sum or product comes back as the rounded double and the exact rest, computed with
// + - * alone (Knuth's two-sum, Dekker's split and product). That holds wherever doubles
// are IEEE binary64 rounded to nearest and no multiply is fused with an add, which is why
// every build of the game compiles with -ffp-contract=off.
#pragma once
#include <cstdint>
#include <cstring>

namespace korv::exact {

// hi + lo with |lo| <= ulp(hi) / 2.
struct Pair {
  double hi, lo;
};

// a + b exactly, for any a and b.
constexpr Pair two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b| (or a == 0).
constexpr Pair fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a as two halves of 26 bits each, for |a| < 2^996.
constexpr Pair split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b exactly, while the product neither overflows nor underflows.
constexpr Pair two_prod(double a, double b) {
  const double p = a * b;
  const Pair x = split(a), y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// a * a exactly, with one split instead of two.
constexpr Pair two_square(double a) {
  const double p = a * a;
  const Pair x = split(a);
  return {p, ((x.hi * x.hi - p) + 2 * x.hi * x.lo) + x.lo * x.lo};
}

inline std::uint64_t bits_of(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

inline double from_bits(std::uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// The biased exponent field (0 for zero and subnormals, 2047 for inf and NaN).
inline int exponent_field(double x) { return static_cast<int>((bits_of(x) >> 52) & 0x7ff); }

// x rounded to the nearest whole number, ties to even, for |x| < 2^51.
constexpr double nearest_whole(double x) {
  constexpr double k = 0x1.8p52;
  return (x + k) - k;
}

}  // namespace korv::exact
