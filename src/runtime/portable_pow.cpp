// pow and hypot (runtime/portable_math.h).
//
// pow(x, y) is exp(y log x) with log x and the product carried as a double and its rest,
// so the result keeps its accuracy even where y log x is large. log x = k log 2 + log c +
// 2 atanh((m - c) / (m + c)) for x = 2^k m and c the nearest 64th to m, taken from a
// table; exp(t) = 2^n exp(r) with r = t - n log 2 and a Taylor series for exp(r).
//
// hypot squares exactly, takes the root and corrects it once by the exact remainder.
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/exact_ops.h"
#include "runtime/portable_math.h"

namespace korv {

namespace {

using exact::Pair;

constexpr double kInf = std::numeric_limits<double>::infinity();

// log 2 as 42 bits and the rest: k * kLn2Hi is exact for every exponent k of a double.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1, kLn2Lo = 0x1.ef35793c76730p-45;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// log(j / 64) for j = 45 ... 91, as a double and its rest.
constexpr int kFirstSixtyFourth = 45;
constexpr Pair kLogSixtyFourths[47] = {
    {-0x1.68ac83e9c6a14p-2, -0x1.a64eadd740178p-58}, {-0x1.522ae0738a3d8p-2, 0x1.8f7e9b38a6979p-57},
    {-0x1.3c25277333184p-2, 0x1.2ad27e50a8ec6p-56},  {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56},
    {-0x1.1178e8227e47cp-2, 0x1.0e63a5f01c691p-57},  {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57},
    {-0x1.d1037f2655e7bp-3, -0x1.60629242471a2p-57}, {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57},
    {-0x1.823c16551a3c2p-3, 0x1.1232ce70be781p-57},  {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61},
    {-0x1.365fcb0159016p-3, -0x1.7d411a5b944adp-58}, {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58},
    {-0x1.da727638446a2p-4, -0x1.401fa71733019p-58}, {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58},
    {-0x1.4d3115d207eacp-4, -0x1.769f42c7842ccp-58}, {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58},
    {-0x1.894aa149fb343p-5, -0x1.a8be97660a23dp-60}, {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59},
    {-0x1.0205658935847p-6, -0x1.27c8e8416e71fp-60}, {0.0, 0.0},
    {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62},  {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60},
    {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59},   {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59},
    {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58},  {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58},
    {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58},   {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60},
    {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57},   {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57},
    {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57},   {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58},
    {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59},   {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57},
    {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58},  {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57},
    {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59},  {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57},
    {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56},   {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61},
    {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56},  {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56},
    {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57},  {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56},
    {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59},   {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56},
    {0x1.686c81e9b14afp-2, -0x1.ddea0f7f58e3dp-57}};

// log x for finite x > 0, to about 2^-68 of itself.
Pair log_pair(double x) {
  int k = 0;
  if (x < 0x1p-1022) {  // subnormal: make it normal first
    x *= 0x1p54;
    k = -54;
  }
  const std::uint64_t b = exact::bits_of(x);
  k += static_cast<int>(b >> 52) - 1023;
  double m = exact::from_bits((b & 0xfffffffffffffull) | 0x3ff0000000000000ull);  // in [1, 2)
  if (m > kSqrt2) {
    m *= 0.5;
    ++k;
  }
  const int j = static_cast<int>(exact::nearest_whole(m * 64));
  const double c = j / 64.0;
  const double num = m - c;  // exact: m and c are within a factor of 2
  const Pair den = exact::two_sum(m, c);
  const double s = num / den.hi;
  const Pair sd = exact::two_prod(s, den.hi);
  const double s_lo = (((num - sd.hi) - sd.lo) - s * den.lo) / den.hi;
  // 2 atanh(s) = 2 s + 2 s^3 / 3 + 2 s^5 / 5 + ...; |s| < 1/180, so four more terms do.
  const double z = s * s;
  const double tail = s * z * (2.0 / 3 + z * (2.0 / 5 + z * (2.0 / 7 + z * (2.0 / 9))));
  const Pair& lc = kLogSixtyFourths[j - kFirstSixtyFourth];
  Pair acc = exact::two_sum(k * kLn2Hi, lc.hi);
  acc.lo += k * kLn2Lo + lc.lo;
  const Pair with_s = exact::two_sum(acc.hi, 2 * s);
  return exact::fast_two_sum(with_s.hi, with_s.lo + acc.lo + 2 * s_lo + tail);
}

// x * 2^n, rounding once even into the subnormals.
double scale_by_power_of_two(double x, int n) {
  if (n > 1023) {
    x *= 0x1p1023;
    n -= 1023;
    if (n > 1023) n = 1023;
  } else if (n < -1022) {
    x *= 0x1p-1000;
    n += 1000;
    if (n < -1022) n = -1022;
  }
  return x * exact::from_bits(static_cast<std::uint64_t>(n + 1023) << 52);
}

// 1/k! for k = 2 ... 14.
constexpr double kInvFactorial[13] = {
    0x1.0000000000000p-1,  0x1.5555555555555p-3,  0x1.5555555555555p-5,  0x1.1111111111111p-7,
    0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19,
    0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
    0x1.93974a8c07c9dp-37};

// exp(t.hi + t.lo) for -746 <= t.hi <= 710.
double exp_pair(const Pair& t) {
  const double n = exact::nearest_whole(t.hi * kInvLn2);
  const Pair r = exact::two_sum(t.hi - n * kLn2Hi, t.lo - n * kLn2Lo);  // the first difference is exact
  // exp(r) = 1 + r + r^2 / 2! + ... + r^14 / 14! (|r| <= 0.35: the next term is below 2^-63).
  const double x = r.hi;
  double p = kInvFactorial[12];
  for (int i = 11; i >= 0; --i) p = kInvFactorial[i] + x * p;
  p *= x * x;
  const Pair one = exact::fast_two_sum(1.0, x);
  const double e = one.hi + (one.lo + (p + r.lo * (1.0 + x)));
  return scale_by_power_of_two(e, static_cast<int>(n));
}

bool is_whole(double y) { return std::floor(y) == y; }
bool is_odd_whole(double y) { return is_whole(y) && std::fabs(y) < 0x1p53 && std::fmod(std::fabs(y), 2.0) == 1.0; }

}  // namespace

double pow(double x, double y) {
  if (y == 0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (std::isinf(y)) {
    const double ax = std::fabs(x);
    if (ax == 1.0) return 1.0;
    return (ax > 1.0) == (y > 0) ? kInf : 0.0;
  }
  const bool odd = is_odd_whole(y);
  if (x == 0) {
    if (y < 0) return odd ? 1.0 / x : kInf;
    return odd ? x : 0.0;
  }
  if (std::isinf(x)) {
    const double a = y < 0 ? 0.0 : kInf;
    return x < 0 && odd ? -a : a;
  }
  double sign = 1.0;
  if (x < 0) {
    if (!is_whole(y)) return std::numeric_limits<double>::quiet_NaN();
    if (odd) sign = -1.0;
    x = -x;
    if (x == 1.0) return sign;  // (-1)^y, even for y past 2^53
  }
  const Pair l = log_pair(x);
  const double rough = y * l.hi;
  if (rough > 710) return sign * kInf;
  if (rough < -746) return sign * 0.0;
  Pair t = exact::two_prod(y, l.hi);
  t.lo += y * l.lo;
  return sign * exp_pair(exact::fast_two_sum(t.hi, t.lo));
}

double hypot(double x, double y) {
  x = std::fabs(x);
  y = std::fabs(y);
  if (std::isinf(x) || std::isinf(y)) return kInf;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x < y) std::swap(x, y);
  // Past 2^27 apart the smaller one moves the result by less than half a unit.
  if (y == 0 || y < x * 0x1p-27) return x;
  double scale = 1.0;
  if (x > 0x1p500) {
    x *= 0x1p-600;
    y *= 0x1p-600;
    scale = 0x1p600;
  } else if (y < 0x1p-500) {
    x *= 0x1p600;
    y *= 0x1p600;
    scale = 0x1p-600;
  }
  const Pair xx = exact::two_square(x), yy = exact::two_square(y);
  double h = std::sqrt(xx.hi + yy.hi);
  // One Newton step on the exact remainder x^2 + y^2 - h^2.
  const Pair hh = exact::two_square(h);
  const double rest = ((((xx.hi - hh.hi) + yy.hi) - hh.lo) + xx.lo) + yy.lo;
  h += rest / (2 * h);
  return h * scale;
}

}  // namespace korv
