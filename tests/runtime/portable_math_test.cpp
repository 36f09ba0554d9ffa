// The game's portable maths: within a couple of units in the last place of the C library
// on the arguments the game uses and far beyond, the C library's answers at zeros,
// infinities and NaN, exact whole-degree angles, and the same bits in every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/portable_math.h"

namespace korv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Distance in units in the last place; NaN only matches NaN, and +0 and -0 are one apart.
std::int64_t ulps(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto ordered = [](double x) {
    auto i = static_cast<std::int64_t>(bits(x));
    return i < 0 ? INT64_MIN - i - 1 : i;
  };
  return std::llabs(ordered(a) - ordered(b));
}

// Arguments drawn from the raw bits of a seeded generator (no <random> distributions, whose
// output is not fixed by the standard).
struct Args {
  std::mt19937_64 rng{20261224};
  double unit() { return static_cast<double>(rng() >> 11) * 0x1p-53; }
  double in(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Any magnitude from the smallest subnormal to the largest double, either sign.
  double anywhere() {
    const double m = std::ldexp(1 + unit(), static_cast<int>(rng() % 2098) - 1075);
    return rng() & 1 ? -m : m;
  }
};

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

struct Range {
  const char* name;
  std::function<double(Args&)> arg;
};

struct Unary {
  const char* name;
  Fn1 ours, libc;
  std::vector<Range> ranges;
  int same_percent;  // answers the same bits as the C library's, at least
};

double libc_sin(double x) { return std::sin(x); }
double libc_cos(double x) { return std::cos(x); }
double libc_tan(double x) { return std::tan(x); }
double libc_atan(double x) { return std::atan(x); }
double libc_acos(double x) { return std::acos(x); }
double libc_atan2(double y, double x) { return std::atan2(y, x); }
double libc_hypot(double x, double y) { return std::hypot(x, y); }
double libc_pow(double x, double y) { return std::pow(x, y); }

const Range kAngles{"aims, [-2 pi, 2 pi]", [](Args& a) { return a.in(-2 * M_PI, 2 * M_PI); }};
const Range kPhases{"particle phases, [-1000, 1000]", [](Args& a) { return a.in(-1000, 1000); }};
const Range kAnywhere{"every magnitude", [](Args& a) { return a.anywhere(); }};

// The C library itself moves by a unit between its variants (some pick fused multiply-add
// by processor), so two units is the bound; most answers are the same bits.
constexpr std::int64_t kUlpBound = 2;

TEST(PortableMath, AgreesWithTheCLibraryToACoupleOfUnits) {
  const std::vector<Unary> table = {
      {"sin", korv::sin, libc_sin, {kAngles, kPhases, kAnywhere}, 90},
      {"cos", korv::cos, libc_cos, {kAngles, kPhases, kAnywhere}, 90},
      {"tan", korv::tan, libc_tan,
       {kAngles, {"near pi/2", [](Args& a) { return M_PI / 2 + a.in(-1e-6, 1e-6); }}, kAnywhere}, 90},
      {"atan", korv::atan, libc_atan, {{"[-20, 20]", [](Args& a) { return a.in(-20, 20); }}, kAnywhere}, 90},
      // Only the painter's curves use acos: looser, within its two units.
      {"acos", korv::acos, libc_acos,
       {{"[-1, 1]", [](Args& a) { return a.in(-1, 1); }},
        {"near 1", [](Args& a) { return 1 - std::ldexp(a.unit(), -static_cast<int>(a.rng() % 50)); }}},
       50},
  };
  for (const Unary& f : table)
    for (const Range& r : f.ranges) {
      Args a;
      std::int64_t worst = 0;
      double at = 0;
      int same = 0;
      constexpr int kCount = 60000;
      for (int i = 0; i < kCount; ++i) {
        const double x = r.arg(a);
        const std::int64_t d = ulps(f.ours(x), f.libc(x));
        same += d == 0;
        if (d > worst) worst = d, at = x;
      }
      EXPECT_LE(worst, kUlpBound) << f.name << " on " << r.name << ": at " << std::hexfloat << at;
      EXPECT_GE(same * 100, kCount * f.same_percent) << f.name << " on " << r.name;
    }

  struct Binary {
    const char* name;
    Fn2 ours, libc;
    std::function<double(Args&)> a1, a2;
  };
  auto screen = [](Args& a) { return a.in(-800, 800); };
  auto speed = [](Args& a) { return a.in(-40, 40); };
  auto anywhere = [](Args& a) { return a.anywhere(); };
  const std::vector<Binary> binaries = {
      {"atan2 on screen distances", korv::atan2, libc_atan2, screen, screen},
      {"atan2 on every magnitude", korv::atan2, libc_atan2, anywhere, anywhere},
      {"hypot on speeds", korv::hypot, libc_hypot, speed, speed},
      {"hypot on every magnitude", korv::hypot, libc_hypot, anywhere, anywhere},
      {"pow of the title's distances", korv::pow, libc_pow, [](Args& a) { return a.in(1, 2000); },
       [](Args&) { return 0.7; }},
      {"pow near overflow", korv::pow, libc_pow, [](Args& a) { return a.in(0, 3); }, [](Args& a) { return a.in(-700, 700); }},
      {"pow of every magnitude", korv::pow, libc_pow, [](Args& a) { return std::fabs(a.anywhere()); },
       [](Args& a) { return a.in(-1, 1); }},
  };
  for (const Binary& f : binaries) {
    Args a;
    std::int64_t worst = 0;
    double at1 = 0, at2 = 0;
    for (int i = 0; i < 60000; ++i) {
      const double x = f.a1(a), y = f.a2(a);
      const std::int64_t d = ulps(f.ours(x, y), f.libc(x, y));
      if (d > worst) worst = d, at1 = x, at2 = y;
    }
    EXPECT_LE(worst, kUlpBound) << f.name << ": at " << std::hexfloat << at1 << ", " << at2;
  }
}

// Zeros keep their sign, infinities and NaN give what the C library gives, and huge
// arguments reduce exactly.
TEST(PortableMath, EdgeValuesAsTheCLibrary) {
  const std::vector<double> edges = {0.0,    -0.0,   kInf,     -kInf,   kNaN,     kTiny,    -kTiny,   kMax, -kMax,
                                     0x1p1023, M_PI, -M_PI,    2 * M_PI, M_PI / 2, M_PI / 4, 1e300,    1e-300,
                                     0.5,    1.0,    -1.0,     1e9,     0x1p-27,  0x1p-28};
  const std::vector<std::pair<const char*, std::pair<Fn1, Fn1>>> fns = {
      {"sin", {korv::sin, libc_sin}},   {"cos", {korv::cos, libc_cos}},    {"tan", {korv::tan, libc_tan}},
      {"atan", {korv::atan, libc_atan}}, {"acos", {korv::acos, libc_acos}}};
  for (const auto& [name, f] : fns)
    for (double x : edges) {
      const double ours = f.first(x), libc = f.second(x);
      EXPECT_LE(ulps(ours, libc), 1) << name << "(" << std::hexfloat << x << ") = " << ours << ", not " << libc;
      if (ours == 0 || std::isinf(ours)) {
        EXPECT_EQ(bits(ours), bits(libc)) << name << "(" << x << ")";
      }
    }

  // The hardest doubles to reduce, the first nearer a multiple of pi/2 than any other
  // double, against their exact values (where the C library here is 8 units off).
  struct Hard {
    double x, sin, cos, tan;
  };
  const Hard hard[] = {
      {0x1.6ac5b262ca1ffp+849, 0x1.0000000000000p+0, -0x1.14ae72e6ba22fp-61, -0x1.d9ba9a7975636p+60},
      {0x1.2f5a1b6d6a9c0p+73, -0x1.52a95f780819fp-3, -0x1.f8f3856b69324p-1, 0x1.57639aa14008ep-3},
      {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1, -0x1.4530cfe729484p-8},
      {0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1, 0x1.6be411f37ac77p+0},
      {1e22, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1, -0x1.a0f79c1b6b257p+0}};
  for (const Hard& h : hard) {
    EXPECT_LE(ulps(korv::sin(h.x), h.sin), 1) << std::hexfloat << h.x;
    EXPECT_LE(ulps(korv::cos(h.x), h.cos), 1) << std::hexfloat << h.x;
    EXPECT_LE(ulps(korv::tan(h.x), h.tan), 1) << std::hexfloat << h.x;
    EXPECT_LE(ulps(korv::sin(-h.x), -h.sin), 1) << std::hexfloat << -h.x;
  }

  // Two arguments: every pairing of zeros, infinities, NaN and a few plain values, where the
  // C library's rules fix the exact answer (pow's signed zeros and infinities above all).
  const std::vector<double> pairs = {0.0, -0.0, kInf, -kInf, kNaN, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5,
                                     3.0, -3.0, 2.5,  -2.5, kTiny, kMax, 1e300, -1e-300};
  const std::vector<std::pair<const char*, std::pair<Fn2, Fn2>>> fns2 = {
      {"atan2", {korv::atan2, libc_atan2}}, {"hypot", {korv::hypot, libc_hypot}}, {"pow", {korv::pow, libc_pow}}};
  for (const auto& [name, f] : fns2)
    for (double x : pairs)
      for (double y : pairs) {
        const double ours = f.first(x, y), libc = f.second(x, y);
        EXPECT_LE(ulps(ours, libc), 1) << name << "(" << std::hexfloat << x << ", " << y << ") = " << ours
                                       << ", not " << libc;
        if (ours == 0 || std::isinf(ours) || std::fabs(ours) == 1) {
          EXPECT_EQ(bits(ours), bits(libc)) << name << "(" << std::hexfloat << x << ", " << y << ")";
        }
      }
}

// sin of an angle in degrees reduced exactly, then in long double: a reference good to far
// more bits than a double holds.
double reference_dsin(double d) {
  const double r = std::fmod(d, 360.0);
  const double q = std::nearbyint(r / 90);
  const long double t = static_cast<long double>(r - q * 90) * (3.14159265358979323846264338327950288L / 180);
  switch (static_cast<int>(q) & 3) {
    case 0: return static_cast<double>(sinl(t));
    case 1: return static_cast<double>(cosl(t));
    case 2: return static_cast<double>(-sinl(t));
    default: return static_cast<double>(-cosl(t));
  }
}

TEST(PortableMath, DegreesAreExactAtWholeQuartersAndPeriodic) {
  struct Case {
    double degrees, sin, cos;
  };
  const Case exact[] = {{0, 0, 1},       {90, 1, 0},       {180, 0, -1},  {270, -1, 0},  {360, 0, 1},
                        {-90, -1, 0},    {450, 1, 0},      {-720, 0, 1},  {9e9, 0, 1},   {30, 0.5, 0x1.bb67ae8584caap-1},
                        {150, 0.5, -0x1.bb67ae8584caap-1}, {60, 0x1.bb67ae8584caap-1, 0.5}};
  for (const Case& c : exact) {
    EXPECT_EQ(dsin(c.degrees), c.sin) << c.degrees;
    EXPECT_EQ(dcos(c.degrees), c.cos) << c.degrees;
  }
  EXPECT_TRUE(std::signbit(dsin(-0.0)));
  EXPECT_TRUE(std::isnan(dsin(kInf)) && std::isnan(dcos(-kInf)) && std::isnan(dsin(kNaN)));

  Args a;
  std::int64_t worst = 0;
  for (int i = 0; i < 60000; ++i) {
    // Angles as the game makes them: whole and fractional degrees, some many turns round.
    const double d = i % 2 ? a.in(-720, 720) : std::round(a.in(-2000, 2000) * 64) / 64;
    worst = std::max({worst, ulps(dsin(d), reference_dsin(d)), ulps(dcos(d), reference_dsin(d + 90))});
    EXPECT_EQ(bits(dsin(-d)), bits(-dsin(d))) << d;
    EXPECT_EQ(bits(dcos(-d)), bits(dcos(d))) << d;
    if (i % 2 == 0) {
      EXPECT_EQ(bits(dsin(d + 3600)), bits(dsin(d))) << d;
    }
    double s, c;
    dsincos(d, s, c);
    EXPECT_TRUE(bits(s) == bits(dsin(d)) && bits(c) == bits(dcos(d))) << d;
    korv::sincos(d, s, c);
    EXPECT_TRUE(bits(s) == bits(korv::sin(d)) && bits(c) == bits(korv::cos(d))) << d;
  }
  EXPECT_LE(worst, 1);
}

// Every build (optimised, debug, sanitized) and every platform computes the same bits. A
// change here changes every match: re-record tests/replay/match.krec and raise the rules
// version with it.
TEST(PortableMath, TheSameBitsInEveryBuild) {
  Args a;
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](double v) {
    h ^= bits(v);
    h *= 1099511628211ull;
  };
  for (int i = 0; i < 20000; ++i) {
    const double x = a.in(-10, 10), y = a.anywhere(), d = a.in(-400, 400);
    mix(korv::sin(x));
    mix(korv::cos(y));
    mix(korv::tan(x));
    mix(korv::atan(y));
    mix(korv::atan2(x, d));
    mix(korv::hypot(x, d));
    mix(korv::pow(std::fabs(d), x));
    mix(korv::acos(x / 10));
    mix(dsin(d));
    mix(dcos(d));
  }
  EXPECT_EQ(h, 0x53c137ac972392d4u) << std::hex << h;
}

}  // namespace
}  // namespace korv
