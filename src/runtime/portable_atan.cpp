// atan, atan2 and acos (runtime/portable_math.h).
//
// atan folds its argument onto [0, 7/16) about one of four points (0.5, 1, 1.5 and
// infinity, whose arctangents are kept as a double and its rest) and sums a minimax series
// there; atan2 divides, takes the arctangent and places it in its quadrant; acos is the
// angle whose sine is sqrt(1 - x^2). The series and the placing in quadrants are fdlibm's
// (s_atan, e_atan2).
//
// They follow fdlibm, whose notice they keep:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted,
//   provided that this notice is preserved.
#include <cmath>
#include <limits>

#include "runtime/exact_ops.h"
#include "runtime/portable_math.h"

namespace korv {

namespace {

constexpr double kAtanHi[4] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                               0x1.921fb54442d18p+0};
constexpr double kAtanLo[4] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                               0x1.1a62633145c07p-54};
constexpr double aT[11] = {0x1.555555555550dp-2, -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3,
                           -0x1.c71c6fe231671p-4, 0x1.745cdc54c206ep-4, -0x1.3b0f2af749a6dp-4,
                           0x1.10d66a0d03d51p-4, -0x1.dde2d52defd9ap-5, 0x1.97b4b24760debp-5,
                           -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6};

constexpr double kPi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio2 = 0x1.921fb54442d18p+0, kPio4 = 0x1.921fb54442d18p-1;

}  // namespace

double atan(double x) {
  const double ax = std::fabs(x);
  if (!(ax < 0x1p66)) {  // huge, infinite or NaN
    if (std::isnan(x)) return x + x;
    return x > 0 ? kAtanHi[3] + kAtanLo[3] : -kAtanHi[3] - kAtanLo[3];
  }
  int id = -1;
  double t = x;
  if (ax < 0.4375) {
    if (ax < 0x1p-27) return x;
  } else if (ax < 0.6875) {
    id = 0;
    t = (2.0 * ax - 1.0) / (2.0 + ax);
  } else if (ax < 1.1875) {
    id = 1;
    t = (ax - 1.0) / (ax + 1.0);
  } else if (ax < 2.4375) {
    id = 2;
    t = (ax - 1.5) / (1.0 + 1.5 * ax);
  } else {
    id = 3;
    t = -1.0 / ax;
  }
  // The odd and even halves of the series in t^4.
  const double z = t * t, w = z * z;
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return t - t * (s1 + s2);
  const double r = kAtanHi[id] - ((t * (s1 + s2) - kAtanLo[id]) - t);
  return x < 0 ? -r : r;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == 1.0) return atan(y);
  const bool y_neg = std::signbit(y), x_neg = std::signbit(x);
  if (y == 0) return x_neg ? (y_neg ? -kPi : kPi) : y;  // -0 counts as the left side
  if (x == 0) return y_neg ? -kPio2 : kPio2;
  if (std::isinf(x)) {
    if (std::isinf(y)) {
      const double a = x_neg ? 3.0 * kPio4 : kPio4;
      return y_neg ? -a : a;
    }
    const double a = x_neg ? kPi : 0.0;
    return y_neg ? -a : a;
  }
  if (std::isinf(y)) return y_neg ? -kPio2 : kPio2;
  // Past 60 binary orders of magnitude apart the quotient would over- or underflow.
  const int k = exact::exponent_field(y) - exact::exponent_field(x);
  double z;
  if (k > 60) return y_neg ? -(kPio2 + 0.5 * kPiLo) : kPio2 + 0.5 * kPiLo;
  if (x_neg && k < -60) {
    z = 0.0;
  } else {
    z = atan(std::fabs(y / x));
  }
  if (!x_neg) return y_neg ? -z : z;
  return y_neg ? (z - kPiLo) - kPi : kPi - (z - kPiLo);
}

double acos(double x) {
  if (std::isnan(x)) return x + x;
  if (!(std::fabs(x) <= 1)) return std::numeric_limits<double>::quiet_NaN();
  // 1 - x^2 from the exact square: no bits lost near |x| = 1.
  const exact::Pair xx = exact::two_prod(x, x);
  return atan2(std::sqrt((1.0 - xx.hi) - xx.lo), x);
}

}  // namespace korv
