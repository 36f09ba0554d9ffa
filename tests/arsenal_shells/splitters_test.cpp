// Clusters, splitters, the Fountain, the Firework and Color Bombs: how many bomblets and
// explosions they make, when they split, and that the turn waits for the last of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "arsenal/clusters.h"
#include "arsenal/fireworks.h"
#include "arsenal/splitters.h"
#include "shells_fixture.h"

namespace korv::testing {
namespace {

// Fires splitting weapons into a fresh Field and checks what comes out of them. Field::fire places
// the shell, step, until and settle run the game on, and the tests then read live bodies through
// f.t and the recorded blasts and sounds through f.blasts, f.count and f.plays. The ground lies at
// y = 300 with y growing downward, so direction 270 drops a shell straight onto it. Frame numbers
// from frame_count let a test pin a split to an exact frame.
TEST(Splitting, EveryWeaponMakesItsExplosionsAndTheTurnWaitsForTheLast) {
  struct Case {
    const char* kind;
    double dir, speed;
    int size1, size2, size10;
  } cases[] = {
      {"cluster_bomb", 60, 3, 5, 0, 0},     {"cluster2_bomb", 60, 3, 3, 1, 0},  {"splitter_bomb", 60, 3, 0, 2, 0},
      {"splitter2_bomb", 60, 3, 0, 4, 0},   {"super_splitter", 270, 1, 13, 0, 0}, {"fountain_bomb", 60, 3, 10, 1, 0},
      {"firework_bomb", 60, 3, 0, 0, 30},   {"color_bomb", 270, 1, 0, 0, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Field f;
    f.fire(c.kind, 380, 200, c.dir, c.speed);
    // Stays -1 until the first frame on which the turn may pass. The cap of 3000 steps turns a
    // weapon that never finishes into a failed assertion instead of an endless loop.
    long quiet = -1;
    for (int i = 0; i < 3000 && quiet < 0; ++i) {
      f.step();
      if (ready(*f.t)) quiet = f.t->frame_count();
    }
    ASSERT_GT(quiet, 0);
    // No step follows the quiet frame, so a turn released early would leave these counts short.
    EXPECT_EQ(f.count(1), c.size1);
    EXPECT_EQ(f.count(2), c.size2);
    // size10 blasts are not waited for, but the bodies that make them are.
    EXPECT_EQ(f.count(10), c.size10);
    for (const Blast& b : f.blasts) EXPECT_LE(b.frame, quiet);
  }
}

TEST(Cluster, FiredDownwardSplitsOnItsFirstUpdateIntoAFanOfFive) {
  Field f;
  f.fire("cluster_bomb", 400, 100, 270, 2);
  f.step();
  EXPECT_FALSE(f.t->exists<cluster_bomb>());
  std::vector<double> dirs;
  for (auto* b : f.t->all<object164>()) {
    dirs.push_back(b->direction());
    EXPECT_NEAR(b->speed(), 2, 1e-9);
  }
  std::sort(dirs.begin(), dirs.end());
  ASSERT_EQ(dirs.size(), 5u);
  // Steps of 6 degrees around the firing direction: 270 - 12, 270 - 6, 270, 270 + 6, 270 + 12.
  const double want[] = {258, 264, 270, 276, 282};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(dirs[static_cast<std::size_t>(i)], want[i], 1e-9);
  EXPECT_EQ(f.plays("snd_shot"), 1);
}

TEST(Cluster, OneThatLandsBeforeFallingFastNeverSplits) {
  Field f;
  f.fire("cluster_bomb", 400, 290, 0, 1);  // level, 10 px above the ground
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.count(2), 1);
  EXPECT_EQ(f.count(1), 0);
  EXPECT_EQ(f.plays("snd_shot"), 0);
}

TEST(Splitter, SplitsTenFramesAfterItsLastBounceWithoutExploding) {
  Field f;
  f.fire("splitter_bomb", 400, 280, 270, 1);
  ASSERT_TRUE(f.until([&] { return f.plays("snd_bounce") > 0; }, 100));
  const long bounced = f.t->frame_count();
  // Nine steps reach bounced + 9 with the shell still whole; the tenth replaces it with two
  // splitters at 90 - 3 and 90 + 3.
  f.step(9);
  EXPECT_TRUE(f.t->exists<splitter_bomb>());
  EXPECT_EQ(f.t->count<splitter>(), 0);
  f.step();
  EXPECT_FALSE(f.t->exists<splitter_bomb>());
  std::vector<double> dirs;
  for (auto* s : f.t->all<splitter>()) dirs.push_back(s->direction());
  std::sort(dirs.begin(), dirs.end());
  EXPECT_EQ(dirs, (std::vector<double>{87, 93}));
  EXPECT_TRUE(f.blasts.empty());
  EXPECT_EQ(f.t->frame_count(), bounced + 10);
}

TEST(SuperSplitter, SplitsStraightUpTwentyFramesAfterItsBounce) {
  Field f;
  f.fire("super_splitter", 400, 280, 270, 1);
  ASSERT_TRUE(f.until([&] { return !f.blasts.empty() || f.plays("explation") > 0; }, 100));
  f.step(20);
  EXPECT_EQ(f.t->count<super_splitter>(), 3);  // the three spp, a kind of Super Splitter stage
  std::vector<double> dirs;
  for (auto* s : f.t->all<spp>()) {
    dirs.push_back(s->direction());
    // A start at 3 that loses 0.04 a frame leaves 2.2 after 20 frames; the tolerance is little
    // more than one frame's loss.
    EXPECT_NEAR(s->speed(), 3 - 20 * 0.04, 0.05);
  }
  std::sort(dirs.begin(), dirs.end());
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_NEAR(dirs[0], 80, 1e-6);
  EXPECT_NEAR(dirs[1], 90, 1e-6);
  EXPECT_NEAR(dirs[2], 100, 1e-6);
}

TEST(ColorBomb, TwoRingsOf36FromTheTopOfItsBounceThirtyFramesApartDriftingWithTheWind) {
  Field f;
  f.fire("color_bomb", 400, 280, 270, 1);
  f.g().wind = 1;  // the wind latch closed at battle start: 10 stays
  f.g().windspeed = 10;
  ASSERT_TRUE(f.until([&] { return f.t->exists<colorbomb>(); }, 400));
  const double x1 = f.t->first<colorbomb>()->xstart;
  const long first = f.t->frame_count();
  EXPECT_EQ(f.t->count<colorbomb>(), 36);
  EXPECT_TRUE(f.t->exists<color_bomb>());
  EXPECT_LT(f.t->first<color_bomb>()->y, 300 - 150);  // about 200 px above the landing point
  ASSERT_TRUE(f.until([&] { return !f.t->exists<color_bomb>(); }, 40));
  EXPECT_EQ(f.t->frame_count(), first + 30);
  auto all = f.t->all<colorbomb>();
  ASSERT_EQ(all.size(), 72u);
  // The second ring starts 30 frames after the first, and wind 10 moves the bomb 10 / 40 px a
  // frame, so the rings start 7.5 px apart. This needs all() to list a second-ring shell last.
  EXPECT_NEAR(all.back()->xstart - x1, 30 * 10 / 40.0, 0.5);
  EXPECT_EQ(f.plays("snd_shot"), 2);
}

TEST(ColorBomb, OneThatLeavesTheFieldBeforeItsBounceReleasesNothing) {
  Field f;
  f.fire("color_bomb", 790, 200, 0, 3);
  ASSERT_TRUE(f.settle(100));
  EXPECT_EQ(f.t->count<colorbomb>(), 0);
  EXPECT_TRUE(f.blasts.empty());
}

}  // namespace
}  // namespace korv::testing
