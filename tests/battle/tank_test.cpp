// Both tanks on the hillside: starting values, settling, falling into a crater, aiming.
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Battle;

TEST(Tanks, StartWhereAndWithWhatABattleGivesThem) {
  // Start values are drawn at random, so a dozen seeds check the limits rather than one lucky
  // draw.
  for (int seed = 1; seed <= 12; ++seed) {
    Battle b(static_cast<std::uint64_t>(seed));
    tank* p = b.player();
    enemy* e = b.computer();
    ASSERT_TRUE(p && e);
    EXPECT_GE(p->x, 80);
    EXPECT_LE(p->x, 179);
    EXPECT_EQ(p->x, std::floor(p->x));
    EXPECT_TRUE(e->x == 750 || e->x == 720 || e->x == 680 || e->x == 600) << e->x;
    EXPECT_EQ(p->weapon, "ss");
    EXPECT_EQ(b.ctl().money, 1200);
    EXPECT_EQ(b.ctl().money2, 1200);
    EXPECT_GE(b.g().angle, 40);
    EXPECT_LE(b.g().angle, 79);
    // Resting on the ground, tilted with it.
    EXPECT_DOUBLE_EQ(p->y, find_ground(b.game(), p->x));
    EXPECT_DOUBLE_EQ(e->y, find_ground(b.game(), e->x));
    // Heights are screen y and grow downwards, so a positive rise means the ground climbs to the
    // right. It is taken over 28 px: a rise of 28 gives a tilt of 45 degrees.
    const double rise = find_ground(b.game(), p->x - 14) - find_ground(b.game(), p->x + 14);
    EXPECT_NEAR(p->tank_angle, radtodeg(std::atan2(rise, 28)), 1e-9);
  }
}

TEST(Tanks, FallIntoACraterDugUnderThem) {
  Battle b;
  ground* gr = b.game().first<ground>();
  tank* p = b.player();
  const double tilt = p->tank_angle;
  // Adding to a height lowers the ground. Every sample drops by the same 30 px, so the slope is
  // unchanged and the tanks are left in the air.
  for (double& h : gr->h) h += 30;
  b.t.step(1);
  const double y1 = p->y;
  b.t.step(1);
  const double y2 = p->y;
  b.t.step(1);
  EXPECT_GT(y2 - y1, 0);
  EXPECT_NEAR((p->y - y2) - (y2 - y1), 0.5, 1e-9);  // accelerating at 0.5 px per frame^2
  EXPECT_EQ(p->tank_angle, tilt);                    // keeps its tilt while falling
  // At 0.5 px per frame^2 a 30 px drop takes about 11 frames, so 30 is ample.
  EXPECT_TRUE(b.t.step_until([&] { return p->speed() == 0; }, 30));
  EXPECT_DOUBLE_EQ(p->y, find_ground(b.game(), p->x));
}

// 470 lies below the strip, which then carries the tank; the strip is level, so the tilt goes to
// 0.
TEST(Tanks, RestOnTheStripWhenTheGroundIsBelowIt) {
  Battle b;
  for (double& h : b.game().first<ground>()->h) h = 470;
  b.t.step(60);
  EXPECT_EQ(b.player()->y, kStripTop);
  EXPECT_EQ(b.player()->tank_angle, 0);
}

// The window is measured from the tank and its limits are outside it: dx 199 aims and 200 does
// not, dy 9 aims and 10 does not, and -200 is already too high.
TEST(Tanks, ATouchInsideTheWindowReaims) {
  struct Case {
    double dx, dy;
    bool aims;
  } cases[] = {
      {150, -50, true}, {-120, -150, true}, {199, 9, true},
      {200, -50, false}, {50, -200, false}, {50, 10, false},
  };
  for (const Case& c : cases) {
    Battle b;
    tank* p = b.player();
    // A known angle, so that a touch outside the window can be seen to change nothing.
    b.g().angle = 45;
    const double tx = p->x + c.dx, ty = p->y + c.dy;
    b.t.input.touch_down(b.game().frame_count(), tx, ty);
    b.t.step(1);
    if (c.aims)
      EXPECT_NEAR(b.g().angle, point_direction(b.g().gun_x, b.g().gun_y, tx, ty), 1.0) << c.dx << "," << c.dy;
    else
      EXPECT_EQ(b.g().angle, 45) << c.dx << "," << c.dy;
    EXPECT_EQ(b.g().aturn, 0);  // any touch hides the turn arrow
  }
}

TEST(Tanks, ProbesRestAtTheirCornersWithoutATank) {
  Battle b;
  b.player()->destroy();
  b.computer()->destroy();
  // The probes outlive their tanks and move to their corners on the next step: 0 for the player's
  // pair, 1 for the computer's.
  b.t.step(1);
  EXPECT_EQ(b.game().first<tanksol>()->x, 0);
  EXPECT_EQ(b.game().first<tanksag>()->y, 0);
  EXPECT_EQ(b.game().first<enemysol>()->x, 1);
  EXPECT_EQ(b.game().first<enemysag>()->y, 1);
}
