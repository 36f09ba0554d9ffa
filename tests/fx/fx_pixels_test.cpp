// What the effects look like on the software renderer, pixel by pixel.
#include <gtest/gtest.h>

#include "fx/effects.h"
#include "fx/trail.h"
#include "platform/software_target.h"
#include "support/test_game.h"

namespace korv::fx {
namespace {

// Sends the game's canvas to a software target whose pixels can be read back. The target is
// checked first, so a failed one ends the test before anything draws on it.
struct Pixels : ::testing::Test {
  korv::testing::TestGame tg{3};
  platform::SoftwareTarget target;
  void SetUp() override {
    ASSERT_TRUE(target.ok());
    tg.canvas.set_backend(target.backend());
  }
  void frame() {
    // Black underneath means that any brightness read later comes from the effect itself, not from
    // an earlier frame.
    tg.canvas.clear(c_black);
    tg.step();
  }
  Color at(int x, int y) {
    std::uint32_t p = target.pixel(x, y);
    return Color{px_r(p), px_g(p), px_b(p)};
  }
};

TEST_F(Pixels, RingShowsItsColourOnTheRimAndLeavesTheMiddleClear) {
  effect(*tg, Effect::Ring, Size::Medium, 400, 240, c_red);
  for (int i = 0; i < 10; ++i) frame();
  // After 10 frames the ring is 0.3 + 10 * 0.075 = 1.05 of 64 px across; its rim sits at
  // 0.9 of that radius.
  int rim = static_cast<int>(1.05 * 32 * 0.9 * 62 / 64);
  // The rim offset works out at 29.3 and is cut to 29, so the sample is taken at x 429.
  Color on_rim = at(400 + rim, 240), middle = at(400, 240);
  EXPECT_GT(on_rim.r, 120);
  EXPECT_LT(on_rim.g, 20);
  EXPECT_LT(middle.r, 40);
}

TEST_F(Pixels, FlareIsBrightAtItsCoreAndSmokeIsSoft) {
  effect(*tg, Effect::Flare, Size::Large, 200, 240, c_yellow);
  effect(*tg, Effect::Smoke, Size::Medium, 600, 240, c_white);
  frame();
  Color core = at(200, 240), away = at(200 + 70, 240 + 70);
  EXPECT_GT(core.r, 200);
  EXPECT_GT(core.g, 200);
  EXPECT_LT(core.b, 40);
  EXPECT_LT(away.r, 10);
  Color smoke = at(600, 240);
  EXPECT_GT(smoke.r, 40) << "the puffs show";
}

TEST_F(Pixels, TrailIsWideAtTheHeadAndGoneAtTheTail) {
  Trail t{16, 6, c_blue, 1, 1};
  for (int i = 0; i < 16; ++i) t.add(350 + i * 10, 100);  // the newest at x = 500
  // A Trail is a plain value and not a game instance, so stepping the game would not draw it. The
  // test opens and closes the canvas frame itself.
  tg.canvas.begin_frame();
  tg.canvas.clear(c_black);
  t.draw(tg.canvas);
  tg.canvas.end_frame();
  EXPECT_GT(at(495, 101).b, 180);
  EXPECT_GT(at(495, 102).b, 100) << "6 px across near the head";
  // x 355 lies between the two oldest positions, where the width has tapered to about 0.2 px and
  // the opacity to about 3 percent.
  EXPECT_LT(at(355, 100).b, 40) << "faded and narrowed near the tail";
}

}  // namespace
}  // namespace korv::fx
