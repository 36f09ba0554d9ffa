// What the drawing shows, rendered on the software renderer.
#include <gtest/gtest.h>

#include "fixture.h"
#include "frontend/dropdown.h"
#include "platform/software_target.h"

namespace korv::testing {
namespace {

// Runs one frame and draws it on `t` in place of the null canvas, so draw-time rules act once.
void frame_on(TestGame& g, platform::SoftwareTarget& t) {
  g->frame();
  g.canvas.set_backend(t.backend());
  g->draw();
  g.canvas.set_backend(g.backend);
}

Color at(platform::SoftwareTarget& t, int x, int y) {
  std::uint32_t p = t.pixel(x, y);
  return Color{px_r(p), px_g(p), px_b(p)};
}

TEST(DropdownPixels, AtTheEndOfTheListThePositionFillReachesTheDownButton) {
  TestGame g;
  // Head at (100, 50), 34 px rows, 5 rows: the bar's buttons cover 84..148 and 190..254.
  dropdown_menu* m = ddm_create_menu(*g.game, 100, 50, 0.0, 5, 0, 1, nullptr);
  for (int i = 0; i < 8; ++i) ddm_add_option(*m, static_cast<double>(i));
  ddm_settings(*m, kDdmKeep, kDdmKeep, kDdmKeep, std::nullopt, c_red);
  g.input.tap(0, 150, 60);
  for (int i = 1; i <= 4; ++i) g.input.tap(i, 438, 230);
  g.step(5);
  ASSERT_EQ(m->scrollPosition, 3);
  platform::SoftwareTarget t;
  ASSERT_TRUE(t.ok());
  g.input.touch_move(g->frame_count(), 700, 400);  // the pointer off the menu
  frame_on(g, t);
  const int bar_x = 100 + 306 + 20;
  EXPECT_EQ(at(t, bar_x, 84 + 64 + 2), c_red);   // just below the up button
  EXPECT_EQ(at(t, bar_x, 84 + 64 + 40), c_red);  // 42 px of fill ...
  EXPECT_EQ(at(t, bar_x, 84 + 106 + 3), c_white);  // ... then the down button
  EXPECT_EQ(at(t, 110, 50 + 34 + 17), (Color{0, 79, 5}));  // a row
}

TEST(CreditsPixels, FadeBandsDarkenBothEdgesAndLeaveTheMiddle) {
  FrontGame g("credit");
  platform::SoftwareTarget t;
  ASSERT_TRUE(t.ok());
  frame_on(g, t);
  Color top = at(t, 400, 0), bottom = at(t, 400, 479), middle = at(t, 400, 240);
  EXPECT_LT(top.r + top.g + top.b, 6);
  EXPECT_LT(bottom.r + bottom.g + bottom.b, 6);
  EXPECT_GT(middle.b, 15);  // the night-blue wash, untouched
}

}  // namespace
}  // namespace korv::testing
