// Rollers find the hilltop or the valley floor; the bouncing bombs explode five times;
// the Bounce Gun shoots at the tank it falls near.
#include <gtest/gtest.h>

#include <cmath>

#include "arsenal/bouncers.h"
#include "arsenal/rollers.h"
#include "runtime/math.h"
#include "shells_fixture.h"

namespace korv::testing {
namespace {

// y grows downwards, so the smallest value is the highest ground: 200 at x 400, and 230 at x 460.
double peak(double x) { return 200 + std::abs(x - 400) / 2; }    // hilltop at x 400
// The reverse of peak: the largest y is the lowest ground, 380 at x 400 and 350 at x 460.
double valley(double x) { return 380 - std::abs(x - 400) / 2; }  // valley floor at x 400

TEST(Rollers, RollToWhereTheSlopeTurnsAndExplodeOnce) {
  struct Case {
    const char* kind;
    double (*hill)(double);
    double drop_x;
  } cases[] = {
      {"RollerUp", peak, 460},   {"RollerUp", peak, 330},
      {"RollerDown", valley, 460}, {"RollerDown", valley, 330},
  };
  // Each kind is dropped on both sides of the turning point, so a roller that only ever went one
  // way would fail one of its two rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " from " + std::to_string(static_cast<int>(c.drop_x)));
    Field f(c.hill);
    f.fire(c.kind, c.drop_x, 150, 270, 0.5);
    ASSERT_TRUE(f.settle(1500));
    ASSERT_EQ(f.blasts.size(), 1u);
    EXPECT_EQ(f.blasts[0].size, 2);
    EXPECT_NEAR(f.blasts[0].x, 400, 2);
    EXPECT_EQ(f.plays("explation"), 1);
  }
}

TEST(Rollers, OneLandingOnTheHilltopExplodesAtOnce) {
  Field f(peak);
  f.fire("RollerUp", 401, 150, 270, 0.5);
  // The surface at 401 is at 200.5, so reaching 199.5 counts as landed. The null test comes first
  // because the lookup may find no roller.
  ASSERT_TRUE(f.until([&] { return f.t->first<roller_base>() && f.t->first<roller_base>()->y >= peak(401) - 1; }, 200));
  ASSERT_TRUE(f.until([&] { return !f.blasts.empty(); }, 3));
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.blasts.size(), 1u);
  EXPECT_NEAR(f.blasts[0].x, 400, 2);
}

TEST(Rollers, NeverHoldTheTurnOffTheFieldOrOnLevelGround) {
  struct Case {
    const char* what;
    // In the first two rows the ground falls to the right by one pixel in five, so the downhill
    // roller leaves at x 800 and the uphill one at x 0.
    double (*hill)(double);
    const char* kind;
    double x, dir, speed;
    int blasts;
    double blast_x;
  } cases[] = {
      {"rolls off the right edge", [](double x) { return 200 + x / 5; }, "RollerDown", 700, 270, 0.5, 1, 800},
      {"rolls off the left edge", [](double x) { return 200 + x / 5; }, "RollerUp", 60, 270, 0.5, 1, 0},
      {"flies off the side", [](double) { return 300.0; }, "RollerUp", 700, 10, 4, 0, 0},
      // Nothing moves it on level ground: it goes off where it lies.
      {"lies on level ground", [](double) { return 300.0; }, "RollerUp", 500, 270, 0.5, 1, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(c.hill);
    // The fixture parks the tanks at 30 and 90, on either side of the roller that starts at 60. At
    // 300 and 360 they are clear of every path in the table.
    f.park(300, 360);
    f.fire(c.kind, c.x, 150, c.dir, c.speed);
    // A roller on level ground goes off only after its rest, so the limit has to grow with
    // kRestFrames.
    ASSERT_TRUE(f.settle(roller_base::kRestFrames + 600));
    ASSERT_EQ(static_cast<int>(f.blasts.size()), c.blasts);
    if (c.blasts) {
      EXPECT_NEAR(f.blasts[0].x, c.blast_x, 1.5);
    }
  }
}

TEST(Bouncers, FiveExplosionsTheBounceBombOnOneSpotDespiteTheWind) {
  Field f;
  f.g().wind = 1;
  // The fixture sets windspeed to 0, so a test about wind has to set it again after construction.
  f.g().windspeed = 10;
  f.fire("bouncy_bomb", 500, 250, 270, 1);
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.count(1), 5);
  for (const Blast& b : f.blasts) EXPECT_DOUBLE_EQ(b.x, 500);
  for (std::size_t i = 1; i < f.blasts.size(); ++i) EXPECT_GT(f.blasts[i].frame - f.blasts[i - 1].frame, 80);
}

TEST(Bouncers, TheBounceGunDriftsAndHopsSideways) {
  Field f;
  f.g().wind = 1;
  f.g().windspeed = 10;
  f.fire("crazy_bouncy", 500, 250, 270, 1);
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.count(1), 5);
  EXPECT_GT(f.blasts.back().x, f.blasts.front().x + 10);  // 400 frames of drift, at least
}

TEST(Bouncers, TheBounceGunShootsAtTheOwnTankItFallsNearAtMostOnceIn30Frames) {
  Field f;
  tank* me = f.t->first<tank>();
  me->x = 300;
  f.t->first<enemy>()->x = 700;
  f.step(30);
  // The aim point is recorded once the moved tank has settled, since its height can change until
  // then.
  const double tx = me->x, ty = me->y;
  f.fire("crazy_bouncy", 380, 150, 270, 0.2);
  std::vector<long> shots;
  std::set<Handle> known;
  bool aimed = false;
  for (int i = 0; i < 2000 && !ready(*f.t); ++i) {
    // This has to be the fixture's own step, which records the blasts. Stepping the game directly
    // would leave the size10 count below at 0.
    f.step();
    for (auto* s : f.t->all<shooter>()) {
      // A shooter stays in the list for several frames, and insert reports true only the first
      // time its handle is seen, so each shot is timed once.
      if (!known.insert(s->id()).second) continue;
      shots.push_back(f.t->frame_count());
      if (shots.size() == 1) {
        // The bomb is to the right of the tank and above it, so the angle lies between 180 and 270
        // and the plain difference cannot wrap around at 360.
        aimed = std::abs(s->direction() - point_direction(s->x, s->y, tx, ty)) < 1;
        EXPECT_NEAR(s->speed(), 3, 1e-9);
      }
    }
  }
  // Without at least one shot the spacing loop below would pass without checking anything.
  ASSERT_FALSE(shots.empty());
  EXPECT_TRUE(aimed);
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_GE(shots[i] - shots[i - 1], 30);
  EXPECT_GE(f.count(10), 1);  // each shooter ends in a size10 blast
  EXPECT_LT(f.g().thealth, 100);
}

}  // namespace
}  // namespace korv::testing
