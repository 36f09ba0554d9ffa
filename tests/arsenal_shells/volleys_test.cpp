// Tree Shot, Five Shoot, the volley launchers, the Flare Bomb and the Mirv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "arsenal/mirv.h"
#include "arsenal/single_shot.h"
#include "arsenal/volleys.h"
#include "shells_fixture.h"

namespace korv::testing {
namespace {

// Checks weapons that release several shells, and the Mirv's delayed charge, by comparing each new
// shell's direction and speed with a table. Fans appear in a single step, so aims_of takes one
// sorted snapshot of them. Launchers release shells over many updates, so run_volley steps the
// game itself and logs each shell when it is first seen. The player's launchers aim by the globals
// angle and charge, the computer's by dir and pwr, so a test sets these before the volley starts.
struct Aim {
  double dir, speed;
  // Compares direction alone, which is enough because the shells of one fan all have different
  // directions.
  bool operator<(const Aim& o) const { return dir < o.dir; }
};

std::vector<Aim> aims_of(Game& g) {
  std::vector<Aim> v;
  for (auto* s : g.all<single_shot>()) v.push_back({s->direction(), s->speed()});
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Fans, TreeShotAndFiveShootFanOutOneFrameAfterLaunch) {
  struct Case {
    const char* kind;
    std::vector<Aim> fan;  // by direction
  } cases[] = {
      {"tree_shot", {{48, 3.05}, {50, 3}, {52, 2.95}}},
      {"five_shot", {{46, 3.1}, {48, 3.05}, {50, 3}, {52, 2.95}, {54, 2.9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Field f;
    f.fire(c.kind, 400, 200, 50, 3);
    // No step has run yet: the launcher itself must already hold the turn, before there are any
    // shells to wait for.
    EXPECT_FALSE(ready(*f.t));
    f.step();
    std::vector<Aim> got = aims_of(*f.t);
    ASSERT_EQ(got.size(), c.fan.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].dir, c.fan[i].dir, 1e-9);
      EXPECT_NEAR(got[i].speed, c.fan[i].speed, 1e-9);
    }
    // The fan spreads by direction only; its shells share the launcher's x as their starting
    // point.
    for (auto* s : f.t->all<single_shot>()) EXPECT_DOUBLE_EQ(s->xstart, 400);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.count(1), static_cast<int>(c.fan.size()));
  }
}

TEST(Fans, PointBlankIntoTheGroundStillSplits) {
  Field f;
  f.fire("tree_shot", 400, 302, 300, 2);  // already under the surface
  f.step();
  EXPECT_EQ(f.t->count<single_shot>(), 3);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.count(1), 3);
}

// Shot number and update at which each new shell appeared, for a launcher made between frames.
struct VolleyLog {
  // Entry i of updates, aims, xs and ys describes the same shell, in the order the shells were
  // first seen. gone_after is the first update after which the launcher no longer exists, or -1 if
  // it outlived the run.
  std::vector<int> updates;
  std::vector<Aim> aims;
  std::vector<double> xs, ys;
  int gone_after = -1;
};

// Steps a launcher through 102 updates, counted from 1. Handles already seen are kept in a set, so
// a shell is logged once, with the aim it has after its first step. `before` runs ahead of the
// step, so a change it makes to the globals is there for that same update.
template <class Shell>
VolleyLog run_volley(Field& f, const std::string& kind, const std::function<void(int)>& before = {}) {
  VolleyLog log;
  std::set<Handle> known;
  // The handle is kept rather than the pointer, because the launcher is expected to disappear
  // during the run.
  Handle launcher = f.fire(kind, 300, 250, 45, 4)->id();
  for (int u = 1; u <= 102; ++u) {
    if (before) before(u);
    f.step();
    for (auto* s : f.t->all<Shell>()) {
      if (!known.insert(s->id()).second) continue;
      log.updates.push_back(u);
      log.aims.push_back({s->direction(), s->speed()});
      log.xs.push_back(s->xstart);
      log.ys.push_back(s->ystart);
    }
    if (log.gone_after < 0 && !f.t->find(launcher)) log.gone_after = u;
  }
  return log;
}

TEST(Volleys, FiveShotsAtUpdates1To80FromTheCreationPointThenGoneAfter100) {
  Field f;
  f.g().angle = 45;
  f.g().charge = 4;
  VolleyLog log = run_volley<single_shot>(f, "machine_gunt");
  EXPECT_EQ(log.updates, (std::vector<int>{1, 20, 40, 60, 80}));
  // The launcher is still found after update 100 and missing after update 101, one short of where
  // run_volley stops.
  EXPECT_EQ(log.gone_after, 101);
  for (std::size_t i = 0; i < log.xs.size(); ++i) {
    EXPECT_DOUBLE_EQ(log.xs[i], 300);
    EXPECT_DOUBLE_EQ(log.ys[i], 250);
  }
}

TEST(Volleys, EachSideAimsWithItsOwnValuesAndOffsets) {
  struct Case {
    const char* kind;
    bool computer;
    int shooting;  // plays of `shooting` during the volley
    bool mirvs;
  } cases[] = {
      {"machine_gunt", false, 4, false},
      {"machine_gune", true, 5, false},
      {"bomb_mirv2", false, 4, true},
      {"bomb_mirv2e", true, 4, true},
  };
  const double ddir[] = {0, 2, -2, 3, -1}, dspeed[] = {0, 0.15, -0.15, 0.3, -0.1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Field f;
    // The two sides get different values, and neither matches the 45 and 4 passed to fire, so a
    // launcher reading the wrong source fails. For shot 4 the player's side gives 60 + 3 = 63 at 3
    // + 0.3 = 3.3, and the computer's gives 120 + 3 = 123 at 5 - 0.3 = 4.7.
    f.g().angle = 60;
    f.g().charge = 3;
    f.g().dir = 120;
    f.g().pwr = 5;
    VolleyLog log = c.mirvs ? run_volley<bomb_mirv>(f, c.kind) : run_volley<single_shot>(f, c.kind);
    ASSERT_EQ(log.aims.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      const double want_dir = (c.computer ? 120 : 60) + ddir[i];
      const double want_speed = c.computer ? 5 - dspeed[i] : 3 + dspeed[i];
      EXPECT_NEAR(log.aims[static_cast<std::size_t>(i)].dir, want_dir, 1e-9) << "shot " << i + 1;
      EXPECT_NEAR(log.aims[static_cast<std::size_t>(i)].speed, want_speed, 1e-9) << "shot " << i + 1;
    }
    EXPECT_EQ(f.plays("shooting"), c.shooting);
  }
}

TEST(Volleys, LaterShotsFollowTheAimOfTheirMoment) {
  Field f;
  f.g().angle = 45;
  f.g().charge = 4;
  VolleyLog log = run_volley<single_shot>(f, "machine_gunt", [&](int u) {
    // Update 30 falls between shot 2 at update 20 and shot 3 at update 40, so shot 2 keeps 45 + 2
    // = 47 and shot 3 gets 70 - 2 = 68.
    if (u == 30) f.g().angle = 70;
  });
  ASSERT_EQ(log.aims.size(), 5u);
  EXPECT_NEAR(log.aims[1].dir, 47, 1e-9);
  EXPECT_NEAR(log.aims[2].dir, 68, 1e-9);
  EXPECT_DOUBLE_EQ(log.xs[4], 300);
}

TEST(Volleys, TheTurnWaitsForTheWholeVolley) {
  Field f;
  f.fire("machine_gunt", 300, 250, 45, 4);
  long quiet_at = -1;
  for (int i = 0; i < 1500 && quiet_at < 0; ++i) {
    f.step();
    if (ready(*f.t)) quiet_at = f.t->frame_count();
  }
  ASSERT_GT(quiet_at, 0);
  ASSERT_EQ(f.count(1), 5);
  for (const Blast& b : f.blasts) EXPECT_LT(b.frame, quiet_at);
  // The last shell leaves 79 updates after the first, so a turn held only for the first shell
  // would pass well before this.
  EXPECT_GT(quiet_at - f.blasts.front().frame, 80);  // not after the first shell's blast
}

TEST(FlareBomb, HopsOnContactAndThrowsFiveShellsTwoFramesLater) {
  Field f;
  f.g().windspeed = 0;
  f.fire("flare_bomb", 400, 280, 270, 1);
  ASSERT_TRUE(f.until([&] { return f.plays("explation") > 0; }, 200));
  // The contact plays its sound and throws the bomb up again, but it must not count as a blast.
  EXPECT_TRUE(f.blasts.empty());
  f.step(2);
  ASSERT_FALSE(f.t->exists<flare_bomb>());
  std::vector<Aim> got = aims_of(*f.t);
  ASSERT_EQ(got.size(), 5u);
  const double dirs[] = {86, 88, 90, 92, 94};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(got[static_cast<std::size_t>(i)].dir, dirs[i], 1e-9);
    EXPECT_NEAR(got[static_cast<std::size_t>(i)].speed, 3, 1e-9);
  }
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.count(1), 5);
  for (const Blast& b : f.blasts) EXPECT_NEAR(b.x, 400, 35);  // they fall back around the landing point
}

TEST(Mirv, LeavesAChargeThatBlowsTenFramesLaterWhereItLanded) {
  Field f;
  f.fire("bomb_mirv", 400, 250, 270, 2);
  ASSERT_TRUE(f.until([&] { return f.t->exists<bomb>(); }, 100));
  const long landed = f.t->frame_count();
  const double lx = f.t->first<bomb>()->x;
  EXPECT_FALSE(f.t->exists<bomb_mirv>());
  EXPECT_EQ(f.plays("explation"), 1);
  while (f.blasts.empty() && f.t->frame_count() < landed + 40) f.step();
  ASSERT_EQ(f.blasts.size(), 1u);
  EXPECT_EQ(f.blasts[0].size, 2);
  EXPECT_EQ(f.blasts[0].frame, landed + 10);
  EXPECT_DOUBLE_EQ(f.blasts[0].x, lx);
  EXPECT_FALSE(f.t->first<explosion_base>()->visible);  // the charge's flashes are its blast
  // The loop above stopped on the blast at landed + 10. The charge outlives it through landed + 29
  // and is gone at landed + 30.
  f.step(19);
  EXPECT_TRUE(f.t->exists<bomb>());
  f.step();
  EXPECT_FALSE(f.t->exists<bomb>());
  ASSERT_TRUE(f.settle());
}

TEST(Mirv, OneThatLeavesTheFieldMakesNoBlast) {
  Field f;
  f.fire("bomb_mirv", 795, 250, 0, 3);
  ASSERT_TRUE(f.settle(50));
  EXPECT_TRUE(f.blasts.empty());
  EXPECT_FALSE(f.t->exists<bomb>());
}

TEST(Mirv, AMissileVolleyMakesFiveMirvsAndFiveBlasts) {
  Field f;
  f.g().dir = 80;
  f.g().pwr = 2;
  // Fired with direction and speed 0, because the shells take their aim from dir and pwr.
  f.fire("bomb_mirv2e", 400, 250, 0, 0);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.count(2), 5);
  EXPECT_EQ(f.count(1), 0);
}

}  // namespace
}  // namespace korv::testing
