// What the battle's displays show, rendered on the software renderer.
#include <gtest/gtest.h>

#include "battle/hud.h"
#include "battle_fixture.h"
#include "platform/software_target.h"

namespace korv::testing {
namespace {

Color draw_and_read(Battle& b, platform::SoftwareTarget& t, int x, int y) {
  b.t.canvas.set_backend(t.backend());
  b.game().draw();
  b.t.canvas.set_backend(b.t.backend);
  const std::uint32_t p = t.pixel(x, y);
  return Color{px_r(p), px_g(p), px_b(p)};
}

// The dark glass of the round panel and the wind tab.
bool on_tab(Color c) { return c.b < 160 && c.g < 120; }
// The pale blue of a wind arrow.
bool on_arrow(Color c) { return c.b > 200 && c.g > 150 && c.r > 100; }

TEST(Hud, WindTabShowsTheArrowOnTheSideTheWindBlowsTo) {
  struct Case {
    int wind, windspeed;
    bool left_arrow, right_arrow, wind_tab, panel_left;
  };
  const Case cases[] = {
      {1, -7, true, false, true, true},
      {1, 10, false, true, true, true},
      {1, 0, false, false, true, true},
      {0, 0, false, false, false, false},  // the round panel moves to the middle, no wind
  };
  platform::SoftwareTarget t;
  ASSERT_TRUE(t.ok());
  for (const Case& c : cases) {
    Battle b;
    b.g().wind = c.wind;
    b.game().first<round>()->sabit = 1;  // keep the wind as set
    b.g().windspeed = c.windspeed;
    b.t->frame();
    ASSERT_EQ(b.g().windspeed, c.windspeed);
    SCOPED_TRACE(c.windspeed);
    EXPECT_EQ(on_arrow(draw_and_read(b, t, 394, 28)), c.left_arrow);
    EXPECT_EQ(on_arrow(draw_and_read(b, t, 445, 28)), c.right_arrow);
    EXPECT_EQ(on_tab(draw_and_read(b, t, 420, 34)), c.wind_tab);
    EXPECT_EQ(on_tab(draw_and_read(b, t, 250, 10)), c.panel_left);
  }
}

TEST(Hud, HealthBarsFillToTheirClampedPercent) {
  platform::SoftwareTarget t;
  ASSERT_TRUE(t.ok());
  Battle b;
  auto filled = [&](int x) { return draw_and_read(b, t, x, 14).g > 195; };
  b.g().thealth = 96;  // the fill ends at 90 + 0.96 * 140 = 224.4
  EXPECT_TRUE(filled(222));
  EXPECT_FALSE(filled(227));
  b.g().thealth = 150;
  EXPECT_TRUE(filled(228));
  b.g().thealth = -5;
  EXPECT_FALSE(filled(93));
  b.g().ehealth = 10;  // the computer's bar runs from 570 to 710
  EXPECT_TRUE(filled(580));
  EXPECT_FALSE(filled(588));
}

}  // namespace
}  // namespace korv::testing
