// The window's picture scaled into a bigger window, a changed part at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/scaler.h"

namespace korv::platform {
namespace {

// Scaling only a changed part gives the pixels a scaling of the whole gives, at a whole
// factor and at others, and writes nothing outside the letterbox.
TEST(Scaler, APartComesOutAsTheWhole) {
  constexpr int W = 80, H = 48;
  std::vector<std::uint32_t> picture(W * H);
  std::uint32_t seed = 5;
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) picture[static_cast<std::size_t>(y) * W + x] = seed = seed * 1664525u + 1013904223u;
  };
  fill(0, 0, W, H);
  struct Case {
    int tw, th;
    Box into;
  };
  const Case cases[] = {{160, 96, {0, 0, 160, 96}},     // twice as big
                        {200, 110, {17, 1, 180, 108}},  // 2.25 times, bars on both sides
                        {97, 70, {0, 6, 97, 58}},       // a little bigger, rounding
                        {80, 48, {0, 0, 80, 48}}};      // the same size
  for (const Case& c : cases) {
    constexpr std::uint32_t kGuard = 0x12345678;
    std::vector<std::uint32_t> part(static_cast<std::size_t>(c.tw) * c.th, kGuard), whole = part;
    Scaler sp, sw;
    const Scaler::Picture from{picture.data(), W, H, W};
    sp.scale(from, Scaler::Target{part.data(), c.tw, c.th, c.tw}, c.into, Box{0, 0, W, H});
    fill(30, 10, 37, 25);  // a change
    const Box wrote = sp.scale(from, Scaler::Target{part.data(), c.tw, c.th, c.tw}, c.into, Box{30, 10, 7, 15});
    sw.scale(from, Scaler::Target{whole.data(), c.tw, c.th, c.tw}, c.into, Box{0, 0, W, H});
    EXPECT_GT(wrote.w * wrote.h, 0);
    EXPECT_LT(wrote.w * wrote.h, c.into.w * c.into.h / 4) << "only around the part";
    int wrong = 0, outside = 0;
    for (int y = 0; y < c.th; ++y)
      for (int x = 0; x < c.tw; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * c.tw + x;
        wrong += part[i] != whole[i];
        const bool in = x >= c.into.x && x < c.into.x + c.into.w && y >= c.into.y && y < c.into.y + c.into.h;
        outside += !in && whole[i] != kGuard;
      }
    EXPECT_EQ(wrong, 0) << c.tw << " x " << c.th;
    EXPECT_EQ(outside, 0) << c.tw << " x " << c.th;
  }
}

}  // namespace
}  // namespace korv::platform
