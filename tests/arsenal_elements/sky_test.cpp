// Rain, snow, lightning, supernova and volcano: where their bodies come from and fall,
// and when the lightning strikes.
#include <gtest/gtest.h>

#include <cmath>

#include "arsenal/lightning.h"
#include "arsenal/supernova.h"
#include "arsenal/volcano.h"
#include "arsenal/weather.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "field.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Field;

namespace {

// x of every explosion of `kind` in the log.
std::vector<double> blast_xs(const Field& f, const std::string& kind) {
  std::vector<double> v;
  for (const std::string& l : f.log) {
    if (l.find("\"kind\":\"" + kind + "\"") == std::string::npos) continue;
    // The key with its quotes and colon is four characters long, so the number starts at at + 4,
    // and atof stops reading at the first character after it.
    auto at = l.find("\"x\":");
    v.push_back(std::atof(l.c_str() + at + 4));
  }
  return v;
}

}  // namespace

TEST(RainAndSnow, TwentyFromAboveTheScreenFallingWithin20PxOfTheImpact) {
  struct Case {
    const char* what;
    bool snow;
    // How far above the top edge a body may start. y is negative up there, so rain must lie
    // between -650 and 0, and snow between -520 and 0.
    double highest;
  } cases[] = {{"rain", false, 650}, {"snow", true, 520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    const double ix = 400;
    if (c.snow)
      f.drop<snow_bomb>(ix, 100, 270, 2);
    else
      f.drop<rain_bomb>(ix, 100, 270, 2);
    ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<rain_emitter>() || f.t->exists<snow_emitter>(); }, 300));
    // Rain and snow bodies are gathered under their common base so that one set of checks serves
    // both. Only the kind dropped in this row adds to the list.
    std::vector<Instance*> fallers;
    for (auto* r : f.t->all<rain_emitter>()) fallers.push_back(r);
    for (auto* s : f.t->all<snow_emitter>()) fallers.push_back(s);
    ASSERT_EQ(fallers.size(), 20u);
    for (Instance* b : fallers) {
      EXPECT_GE(b->x, ix - 20);
      // The upper bound is strict while the lower is not: the spread runs from ix - 20 up to, but
      // not including, ix + 20.
      EXPECT_LT(b->x, ix + 20);
      EXPECT_LE(b->y, 0);
      EXPECT_GT(b->y, -c.highest);
      EXPECT_EQ(b->hspeed(), 0) << "straight down";
      EXPECT_GE(b->vspeed(), 2);
    }
    EXPECT_TRUE(f.settle(1000)) << "the turn waits for the last of them";
    auto xs = blast_xs(f, "size10_explosion");
    EXPECT_EQ(xs.size(), 20u);
    // With no sideways speed a body must land in the column it started in, so the blasts keep to
    // the same 20 px as the starting places.
    for (double x : xs) EXPECT_NEAR(x, ix, 20);
  }
}

TEST(RainAndSnow, ASnowballLeavingTheFieldStillExplodesARaindropDoesNot) {
  for (bool snow : {true, false}) {
    SCOPED_TRACE(snow ? "snowball" : "raindrop");
    Field f;
    // Both branches are cast to Instance because the conditional operator needs one common pointer
    // type.
    Instance* b = snow ? static_cast<Instance*>(f.t->create<snow_emitter>(799.9, 100))
                       : static_cast<Instance*>(f.t->create<rain_emitter>(799.9, 100));
    // One frame at this speed takes it from 799.9 to 800.9, past the right edge at 800, while it
    // is still high in the air.
    b->set_hspeed(1);  // blown off the right edge
    f.t.step(3);
    EXPECT_FALSE(f.t->exists<snow_emitter>() || f.t->exists<rain_emitter>());
    auto xs = blast_xs(f, "size10_explosion");
    if (snow) {
      ASSERT_EQ(xs.size(), 1u);
      // The snowball's blast is logged where it left, beyond the edge, and is not pulled back into
      // the field.
      EXPECT_GT(xs[0], 800);
    } else {
      EXPECT_TRUE(xs.empty());
    }
  }
}

TEST(Lightning, BoltAfter30FramesOfRestShakeAfter30MoreAndTheBlast110AfterTheBolt) {
  struct Case {
    const char* what;
    bool lifted;  // knocked off its resting place right after landing
  } cases[] = {{"resting", false}, {"drifted off its contact", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    auto* bomb = f.drop<lightning2_bomb>(400, 100, 270, 2);
    // sayac becomes 1 in the first frame of rest, and the later times are all measured from there.
    ASSERT_TRUE(f.t.step_until([&] { return bomb->sayac == 1; }, 300));
    const long touched = f.t->frame_count() - 1;
    // For the lifted case the expected height is the new one, 40 px up: the bolt must start from
    // where the bomb is when it strikes, not from where it landed.
    const double rx = bomb->x, ry = c.lifted ? bomb->y - 40 : bomb->y;
    if (c.lifted) bomb->y = ry;  // no contact any more: it still strikes
    ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<lightning_bolt>(); }, 100));
    const long bolt_at = f.t->frame_count() - 1;
    // The frame of contact counts as the first of the 30, hence 29. If contact came in frame 200,
    // the bolt would come in 229, the shake in 259 and the blast in 339.
    EXPECT_EQ(bolt_at - touched, 29);
    auto* bolt = f.t->first<lightning_bolt>();
    EXPECT_NEAR(bolt->x, rx, 1e-9);
    EXPECT_NEAR(bolt->y, ry, 1e-9);
    EXPECT_EQ(bolt->strikey, 0) << "the bolt reaches the top edge";
    // The top end of the bolt may lean up to 50 px to either side, so only its range is checked.
    EXPECT_NEAR(bolt->strikex, rx, 50);
    EXPECT_EQ(f.t.audio.count("play", "snd_lightning"), 1);
    ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<earthquake>(); }, 100));
    EXPECT_EQ(f.t->frame_count() - 1 - bolt_at, 30);
    ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<size4_explosion>(); }, 200));
    EXPECT_EQ(f.t->frame_count() - 1 - bolt_at, 110);
    EXPECT_FALSE(f.t->first<size4_explosion>()->visible);
    EXPECT_FALSE(ready(f.game()));
    EXPECT_TRUE(f.settle(200));
  }
}

TEST(Supernova, ThreeMeteorsFallFromHighAboveTheImpactEachEndingInASize2) {
  Field f;
  f.drop<supernova1>(400, 100, 270, 2);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<meteor>(); }, 300));
  EXPECT_EQ(f.t.audio.count("play", "snd_missile"), 1);
  auto* m1 = f.t->first<fire1>();
  auto* m2 = f.t->first<fire2>();
  auto* m3 = f.t->first<fire3>();
  ASSERT_TRUE(m1 && m2 && m3);
  // The impact point is worked back from the third meteor, taken to start 560 px straight above
  // it. The checks below then fix the other two against it: the first starts 25 px to the left and
  // 55 lower, the second 25 px to the right and 80 lower.
  const double ix = m3->x, iy = m3->y + 560;
  EXPECT_NEAR(m1->x, ix - 25, 1e-9);
  EXPECT_NEAR(m1->y, iy - 505, 1e-9);
  EXPECT_NEAR(m2->x, ix + 25, 1e-9);
  EXPECT_NEAR(m2->y, iy - 480, 1e-9);
  // The meteors are three separate types, so they are cast to their common base to share one loop.
  // They are still in the frame they appeared in, before any fall.
  for (Instance* m : {static_cast<Instance*>(m1), static_cast<Instance*>(m2), static_cast<Instance*>(m3)}) {
    EXPECT_EQ(m->vspeed(), 2);
    EXPECT_EQ(m->gravity, 0);
  }
  EXPECT_TRUE(f.settle(600));
  EXPECT_EQ(blast_xs(f, "size2_explosion").size(), 3u);
}

TEST(Volcano, ThreeBurstsOf8_8And10LavaBlobsOver87Frames) {
  Field f;
  f.drop<firework2_bomb>(400, 100, 270, 2);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<emitter>(); }, 300));
  auto* v = f.t->first<emitter>();
  // On open ground the volcano is set one pixel below the surface at its own x, unlike one that
  // strikes a tank.
  EXPECT_NEAR(v->y, find_ground(f.game(), v->x) + 1, 1e-9);
  const Handle h = v->id();
  int frames = 0, blobs = 0, most = 0;
  while (f.game().find(h) && frames < 200) {
    const int before = f.t->count<lava>();
    f.t.step();
    ++frames;
    if (f.game().find(h)) blobs += std::max(0, f.t->count<lava>() - before);
    most = std::max(most, f.t->count<lava>());
  }
  EXPECT_EQ(frames, 87);
  EXPECT_EQ(f.t.audio.count("play", "gunshot"), 3);
  EXPECT_TRUE(f.settle(400));
  // The bursts of 8, 8 and 10 add up to 26, and each blob leaves one size10 blast in the log.
  // Counting blasts after settling also includes blobs still in the air when the volcano itself
  // went.
  EXPECT_EQ(blast_xs(f, "size10_explosion").size(), 26u) << "every blob lands";
  EXPECT_GT(most, 8) << "blobs fly for a while before they land";
}

TEST(Volcano, OneThatStrikesATankRisesThirtyPixelsAboveIt) {
  Field f;
  enemy& e = *f.computer();
  f.drop<firework2_bomb>(e.x, e.bbox().top - 20, 270, 2);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<emitter>(); }, 100));
  // The height is taken from the tank's origin and not from the ground or the top of its box. Up
  // is negative y, hence the minus.
  EXPECT_NEAR(f.t->first<emitter>()->y, e.y - 30, 1e-9);
}
