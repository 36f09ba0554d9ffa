// The slope bounce, the Crazy Bounce's explosions and rest, and the grenade's fuse.
#include "arsenal/ricochet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/explosion.h"
#include "field.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Field;

TEST(SlopeBounce, ThrowsBackUpAndAwayFromTheRisingSideAndLeavesAFlatCellAlone) {
  struct Case {
    double slope, want_h, want_v;
  } cases[] = {
      // speed sqrt(13) at contact: vspeed -sqrt(13)/2.5, then hspeed the new speed / 1.5
      {0.4, -1.6438, -1.4422},
      {-0.4, 1.6438, -1.4422},
      {0, 2, 3},  // no slope: it keeps sinking as it was
  };
  Field f;
  for (const Case& c : cases) {
    auto* b = f.t->create<trail_image>(0, 0);
    b->set_hspeed(2);
    b->set_vspeed(3);
    slope_bounce(*b, c.slope);
    EXPECT_NEAR(b->hspeed(), c.want_h, 1e-4) << c.slope;
    EXPECT_NEAR(b->vspeed(), c.want_v, 1e-4) << c.slope;
  }
}

TEST(Grenade, FourBeepsThenTheBlastAndTwelveFragmentsAt300FramesWhereverItIs) {
  struct Case {
    const char* what;
    bool on_ground;
  } cases[] = {{"resting on the ground", true}, {"hanging in the air", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    const double gx = 400, gy = c.on_ground ? find_ground(f.game(), 400) - 1 : 120;
    auto* g = f.drop<grenade_bomb>(gx, gy, 0, 0);
    if (!c.on_ground) g->gravity = 0;
    EXPECT_EQ(f.g().time, 5);
    const Handle h = g->id();
    std::vector<long> beeps;
    int frames = 0;
    while (f.game().find(h) && frames < 400) {
      const int before = f.t.audio.count("play", "snd_beep");
      f.t.step();
      ++frames;
      if (f.t.audio.count("play", "snd_beep") > before) beeps.push_back(frames);
    }
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(beeps, (std::vector<long>{60, 120, 180, 240}));
    auto* blast = f.t->first<size2_explosion>();
    ASSERT_TRUE(blast);
    EXPECT_NEAR(blast->y, gy, c.on_ground ? 3 : 0.5);
    EXPECT_EQ(f.t->count<grenade>(), 12);
    EXPECT_TRUE(f.settle(600));
  }
}

TEST(Grenade, LeavingTheFieldExplodesWhereItLeft) {
  Field f;
  f.drop<grenade_bomb>(795, 100, 0, 3)->gravity = 0;
  f.t.step(3);
  auto* blast = f.t->first<size2_explosion>();
  ASSERT_TRUE(blast);
  EXPECT_GT(blast->x, 800);
  f.t.step();
  EXPECT_EQ(f.t->count<grenade>(), 0) << "fragments made outside are gone at their first update";
}

TEST(CrazyBounce, SlowOnTheGroundItRestsThirtyFramesThenEndsInASize2) {
  Field f;
  const double x = 400;
  auto* b = f.drop<bounce2bomb>(x, find_ground(f.game(), x) - 0.2, 270, 0.5);
  const Handle h = b->id();
  int frames = 0;
  while (f.game().find(h) && frames < 100) {
    f.t.step();
    ++frames;
  }
  EXPECT_EQ(frames, 31);  // one frame to reach the ground, thirty of rest
  EXPECT_TRUE(f.t->exists<size2_explosion>());
  EXPECT_FALSE(f.t->exists<size1_explosion>());
}

TEST(CrazyBounce, OneSmallExplosionPerRunOfTankHitsThenRestOnTheTank) {
  Field f;
  // The computer's bomb on the player's tank (its own it would only leave).
  tank& p = *f.player();
  const Box box = p.bbox();
  // Inside the tank, falling at 2 px a frame with no gravity: it bounces at 2, again at
  // 1, then rests on the tank at 0.5.
  auto* b = f.drop<bounce2bomb>(p.x, (box.top + box.bottom) / 2 - 2, 270, 2);
  b->gravity = 0;
  const Handle h = b->id();
  while (f.game().find(h) && f.t->frame_count() < 3000) {
    f.t.step();
    ASSERT_FALSE(ready(f.game()));
  }
  int size1 = 0, size2 = 0;
  for (const std::string& l : f.log) {
    if (l.find("\"kind\":\"size1_explosion\"") != std::string::npos) ++size1;
    if (l.find("\"kind\":\"size2_explosion\"") != std::string::npos) ++size2;
  }
  EXPECT_EQ(size1, 1);
  EXPECT_EQ(size2, 1);
  EXPECT_GE(f.t.audio.count("play", "snd_bounce"), 1);
  EXPECT_TRUE(f.settle(200));
}

TEST(CrazyBounce, TheFuseEndsItAfter600Frames) {
  Field f;
  auto* b = f.drop<bounce2bomb>(400, 100, 0, 0);
  b->gravity = 0;  // hangs in the air: never rests, never lands
  const Handle h = b->id();
  int frames = 0;
  while (f.game().find(h) && frames < 700) {
    f.t.step();
    ++frames;
  }
  EXPECT_EQ(frames, 600);
  EXPECT_TRUE(f.t->exists<size1_explosion>());
}
