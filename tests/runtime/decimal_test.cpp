// Doubles in the match log: the shortest text that reads back as the same bits, written
// as JSON numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "runtime/decimal.h"

namespace korv {
namespace {

TEST(ShortestDecimal, WritesNumbersAsJsonDoes) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {62, "62"},
      {-4.5, "-4.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {146.423, "146.423"},
      {1e21, "1e+21"},
      {123456789012345678901.0, "123456789012345680000"},
      {1e-6, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},                                  // the smallest subnormal
      {2.2250738585072014e-308, "2.2250738585072014e-308"},  // the smallest normal
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {9007199254740993.0, "9007199254740992"},  // 2^53 + 1 is no double
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortest_decimal(c.v), c.text) << std::hexfloat << c.v;
}

// Significant digits of a number's text: no sign, point, exponent or zeros at either end.
std::string significant(const std::string& t) {
  std::string d;
  for (char ch : t.substr(0, t.find('e')))
    if (ch >= '0' && ch <= '9') d += ch;
  d.erase(0, d.find_first_not_of('0'));
  d.erase(d.find_last_not_of('0') + 1);
  return d;
}

// Every double reads back as itself, and one significant digit fewer would not.
TEST(ShortestDecimal, ReadsBackAsTheSameBitsAndIsShortest) {
  std::mt19937_64 rng(17);
  for (int i = 0; i < 50000; ++i) {
    std::uint64_t u = rng();
    double v;
    std::memcpy(&v, &u, sizeof v);
    if (i % 2) v = static_cast<double>(rng() % 2000000) / 1000 - 1000;  // positions and angles
    if (!std::isfinite(v)) continue;
    const std::string t = shortest_decimal(v);
    const double back = std::strtod(t.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << t << " for " << std::hexfloat << v;
    const int digits = static_cast<int>(significant(t).size());
    if (digits > 1) {
      char fewer[40];
      std::snprintf(fewer, sizeof fewer, "%.*e", digits - 2, v);
      EXPECT_NE(std::strtod(fewer, nullptr), v) << t << " could be " << fewer;
    }
  }
}

}  // namespace
}  // namespace korv
