// Fire Bomb, Fire Bomb II and Napalm Bomb: when their ticks come, how many, and how long
// they hold the turn.
#include "arsenal/fire.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "arsenal/napalm.h"
#include "field.h"
#include "terrain/display.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Field;

namespace {

bool crater_posted(Game& game) {
  auto* d = game.first<display>();
  for (int i = 1; i <= display::kSlots; ++i)
    if (d->slot[i].active) return true;
  return false;
}

// The frames of the hits counted from `from`, the log's number of the frame before the first.
std::vector<long> frames_of(const std::vector<Field::Hit>& hits, long from) {
  std::vector<long> v;
  for (const auto& h : hits) v.push_back(h.frame - from);
  return v;
}

}  // namespace

TEST(FireBomb, FourTicksThenTheCraterFromFrame180UntilItGoesOut) {
  Field f;
  enemy& e = *f.computer();
  auto* fire = f.t->create<fire_effect>(Field::hit_x(e), Field::hit_y(e));
  const long start = f.t->frame_count() - 1;
  for (int i = 1; i <= 240; ++i) {
    f.t.step();
    if (i == 179) {
      EXPECT_FALSE(crater_posted(f.game())) << "no crater before frame 180";
    } else if (i == 180) {
      EXPECT_TRUE(crater_posted(f.game())) << "the crater starts at frame 180";
    } else if (i == 239) {
      EXPECT_TRUE(f.game().find(fire->id()) && !ready(f.game())) << "the fire holds the turn";
    }
  }
  EXPECT_FALSE(crater_posted(f.game()));
  EXPECT_TRUE(ready(f.game()));
  // A tick of power 1.3 deals what a size1 explosion would: 4 on a direct hit.
  auto hits = f.hits("enemy");
  EXPECT_EQ(frames_of(hits, start), (std::vector<long>{1, 60, 120, 180}));
  for (const auto& h : hits) EXPECT_EQ(h.points, 4);
  EXPECT_TRUE(f.events_none("explosion"));
}

TEST(FireBomb, StrikingTheTankLeavesAFireThereAndNoExplosion) {
  Field f;
  enemy& e = *f.computer();
  f.drop<fire_bomb>(e.x, e.y - 60, 270, 1);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<fire_effect>(); }, 200));
  EXPECT_EQ(f.t.audio.count("play", "explation"), 1);
  EXPECT_TRUE(f.settle());
  EXPECT_EQ(f.hits("enemy").size(), 4u);
  EXPECT_TRUE(f.events_none("explosion"));
}

TEST(FireBomb, LeavingTheFieldLeavesNoFire) {
  Field f;
  f.drop<fire_bomb>(795, 100, 0, 4);
  EXPECT_TRUE(f.settle(50));
  EXPECT_FALSE(f.t->exists<fire_effect>());
}

// Fire Bomb II burning on the ground under the computer's tank; the tank either stands
// there from the start or drives in after the first tick's frame has passed.
TEST(FireBomb2, ThreeTicksAtBurningFrames60_120_180AndNoneOnceTheFirstIsMissed) {
  for (bool tank_there : {true, false}) {
    Field f;
    enemy& e = *f.computer();
    const double tank_x = e.x;
    if (!tank_there) e.x = tank_x - 120;  // out of the flames' way
    f.drop<fire2_bomb>(tank_x, e.y - 80, 270, 1);
    ASSERT_TRUE(f.t.step_until([&] { return f.g().kontrol == 1; }, 200));
    const long burn_start = f.t->frame_count() - 2;  // the frame before kontrol 1
    ASSERT_TRUE(f.t.step_until([&] { return f.g().kontrol == 90; }, 200));
    if (!tank_there) e.x = tank_x;  // flames rise through it at frames 120 and 180
    EXPECT_TRUE(f.settle());
    auto hits = f.hits("enemy");
    if (tank_there) {
      EXPECT_EQ(frames_of(hits, burn_start), (std::vector<long>{60, 120, 180}));
      for (const auto& h : hits) EXPECT_GE(h.points, 4);
    } else {
      EXPECT_TRUE(hits.empty()) << "a missed first tick blocks the later ones";
    }
    EXPECT_EQ(f.g().kontrol, 0);
    EXPECT_LE(f.g().kontrol1, 3);
  }
}

TEST(FireBomb2, BurnsTwoHundredFortyFramesMakingAFlameEach) {
  Field f;
  f.drop<fire2_bomb>(400, 100, 270, 1);
  int most_flames = 0;
  long burning = 0;
  f.t.step_until(
      [&] {
        most_flames = std::max(most_flames, f.t->count<flame_bomb>());
        if (f.t->exists<fire2_bomb>() && f.g().kontrol > 0) ++burning;
        return !f.t->exists<fire2_bomb>();
      },
      600);
  EXPECT_EQ(burning, 239);  // kontrol 1..239 seen, the bomb goes in the frame of 240
  EXPECT_GT(most_flames, 20);
  EXPECT_FALSE(f.t.audio.is_playing("snd_napalm")) << "the burning sound ends with the bomb";
  EXPECT_TRUE(f.settle(100)) << "the last flame is out within 50 frames";
}

TEST(Napalm, TwoFrontsFiftyPixelsEachWayAndAtMostFourTicks) {
  Field f;
  enemy& e = *f.computer();
  f.drop<napalm_bomb>(e.x, e.y - 60, 270, 1);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<FBSpread>(); }, 200));
  const double ox = f.t->first<FBSpread>()->x;
  const long impact = f.t->frame_count();
  double lo = ox, hi = ox;
  f.t.step_until(
      [&] {
        f.t->each<flames>([&](flames& fl) {
          lo = std::min(lo, fl.x);
          hi = std::max(hi, fl.x);
        });
        return !f.t->exists<FBSpread>();
      },
      100);
  EXPECT_GE(lo, ox - 50);
  EXPECT_LE(hi, ox + 50);
  EXPECT_LT(lo, ox - 35);
  EXPECT_GT(hi, ox + 35);
  EXPECT_TRUE(f.settle());
  auto hits = f.hits("enemy");
  ASSERT_EQ(hits.size(), 4u);
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i].frame - hits[i - 1].frame, 60);
  EXPECT_GE(hits[0].frame - impact, 60);
  EXPECT_GE(f.t->frame_count() - impact, 300) << "the turn waits for the last flame";
}
