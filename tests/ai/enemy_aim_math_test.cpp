// The computer's aiming arithmetic: the lob's worked examples, the barrel after a lob, the
// path test of the sweep and the deviation table by level.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/enemy_aim_math.h"
#include "runtime/math.h"

namespace korv {
namespace {

struct LobCase {
  double dx, dy, theta, speed;
};

TEST(FallbackLob, WorkedExamples) {
  // Level 400 px; 500 px and 100 px higher; 500 px and 100 px lower (a backwards launch).
  const LobCase cases[] = {{-400, 0, 135.0, 4.0}, {-500, -100, 129.35, 4.94}, {-500, 100, -39.35, -4.05}};
  for (const LobCase& c : cases) {
    Lob lob = lob_towards(c.dx, c.dy);
    ASSERT_TRUE(lob.ok) << c.dx << "," << c.dy;
    EXPECT_NEAR(lob.theta, c.theta, 0.05) << c.dx << "," << c.dy;
    EXPECT_NEAR(lob.speed, c.speed, 0.01) << c.dx << "," << c.dy;
  }
  EXPECT_NEAR(lob_towards(-400, 0).time, 141.4, 0.05);
}

TEST(FallbackLob, ReachesTheTargetUnderItsOwnGravity) {
  // Flying the lob at 0.04 lands on the target point, whatever the height difference.
  for (double dy : {-150.0, -40.0, 0.0, 60.0, 120.0}) {
    Lob lob = lob_towards(-450, dy);
    ASSERT_TRUE(lob.ok);
    double t = lob.time;
    double x = lob.speed * dcos(lob.theta) * t;
    double y = -lob.speed * dsin(lob.theta) * t + 0.5 * 0.04 * t * t;
    EXPECT_NEAR(x, -450, 1e-6);
    EXPECT_NEAR(y, dy, 1e-6);
  }
}

TEST(FallbackLob, NoLobStraightAboveOrBelow) {
  EXPECT_FALSE(lob_towards(0, -100).ok);
  EXPECT_FALSE(lob_towards(0, 100).ok);
}

TEST(FallbackLob, BarrelAfterwardsPointsAtThePlayerWithPositivePower) {
  // The backwards launch of the lower target: 320.65 degrees at -4.05.
  Aim low = aim_after_lob(-39.35, -4.05);
  EXPECT_NEAR(low.dir, 320.65 - 186, 1e-9);
  EXPECT_NEAR(low.pwr, 4.45, 1e-9);
  Aim level = aim_after_lob(135, 4.0);
  EXPECT_DOUBLE_EQ(level.dir, 135);
  EXPECT_NEAR(level.pwr, 4.4, 1e-9);
}

TEST(PathTest, FindsATankOnFlatGroundWithinTheSweep) {
  // Computer's gun at x 700, the player's tank 500 px to the left on the same level.
  const double gx = 700, gy = 300;
  const Box tank{186, 286, 214, 300};
  double found = -1;
  for (double dir = 100; dir < 136 && found < 0; dir += 0.1)
    if (path_meets(gx, gy, dir, 5.2, 0.04, tank)) found = dir;
  ASSERT_GT(found, 100);
  // The flat-ground range 2 v^2 sin(a) cos(a) / g of the angle found is about 500 px.
  double range = -2 * 5.2 * 5.2 * dsin(found) * dcos(found) / 0.04;
  EXPECT_NEAR(range, 500, 20);
  EXPECT_FALSE(path_meets(gx, gy, 100, 5.2, 0.04, tank));  // too steep: lands short
}

TEST(PathTest, SamplesOnlyOddFramesUpTo359) {
  // A shell going straight right at 1 px per frame without gravity: the samples are the
  // odd pixels 1..359 from the gun, so a one-pixel box at 2 is never met, one at 359 is.
  EXPECT_FALSE(path_meets(0, 0, 0, 1, 0, Box{2, -1, 2.5, 1}));
  EXPECT_TRUE(path_meets(0, 0, 0, 1, 0, Box{359, -1, 359, 1}));
  EXPECT_FALSE(path_meets(0, 0, 0, 1, 0, Box{361, -1, 361, 1}));
}

TEST(Deviation, EarlyWhileFewShotsAndThePlayerUnhurt) {
  EXPECT_TRUE(early_shot(0, 100));
  EXPECT_TRUE(early_shot(3, 97));
  EXPECT_FALSE(early_shot(5, 100));  // the computer's third shot of a battle
  EXPECT_FALSE(early_shot(1, 96));   // the player has been hurt to 96
}

TEST(Deviation, RangesByLevel) {
  struct Case {
    int dif;
    bool early;
    double bound;  // |sapma| < bound, and values come near it
  };
  const Case cases[] = {{0, true, 12}, {0, false, 0}, {1, true, 6}, {1, false, 3}, {2, true, 6}, {2, false, 0}};
  Random rng(7);
  for (const Case& c : cases) {
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 4000; ++i) {
      double s = draw_sapma(rng, c.dif, c.early);
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    if (c.bound == 0) {
      EXPECT_EQ(lo, 0) << c.dif << c.early;
      EXPECT_EQ(hi, 0) << c.dif << c.early;
    } else {
      EXPECT_GE(lo, -c.bound);
      EXPECT_LT(hi, c.bound);
      EXPECT_LT(lo, -0.95 * c.bound) << c.dif << c.early;
      EXPECT_GT(hi, 0.95 * c.bound) << c.dif << c.early;
    }
  }
  EXPECT_EQ(lob_gravity(0), 0.04);
  EXPECT_EQ(lob_gravity(1), 0.042);
  EXPECT_EQ(lob_gravity(2), 0.042);
}

}  // namespace
}  // namespace korv
