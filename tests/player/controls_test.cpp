// The control bar as the player meets it: the firing sequence and its refusals, the move
// keys and their edges, the angle and power steps, and the power gauge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arsenal/registry.h"
#include "battle/projectile.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "player/controls.h"
#include "player/duel_fixture.h"

namespace korv::testing {
namespace {

TEST(FireButton, FiresTheSelectedWeaponAndHandsOverTheTurn) {
  Duel d;
  std::vector<std::string> shots;
  d.t->trace().listen([&](const std::string& line) {
    if (line.find("\"ev\":\"shot\"") != std::string::npos) shots.push_back(line);
  });
  d.me().weapon = "ts";
  d.t->create<power>(380, 380);  // an open gauge closes with the shot
  d.t.step();
  const double angle = d.g().angle;
  d.tap(kFire);
  EXPECT_EQ(d.g().turn, 0);
  EXPECT_EQ(d.g().shootround, 1);
  EXPECT_FALSE(ready(*d.t));
  EXPECT_FALSE(d.t->exists<power>());
  EXPECT_EQ(d.me().ammo()->at("ts"), Ammo::of(4));
  EXPECT_EQ(d.plays("shooting"), 1);
  EXPECT_LT(d.me().delay, d.me().maxdelay);  // the recoil restarted
  EXPECT_TRUE(d.t->exists<fx::EffectSystem>());  // the smoke at the gun
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("\"side\":\"tank\""), std::string::npos);
  EXPECT_NE(shots[0].find("\"weapon\":\"ts\""), std::string::npos);
  EXPECT_EQ(shots[0].find("\"stand_in\""), std::string::npos);
  // The Tree Shot leaves 16 px out from the gun point along the angle.
  other_projectile* shell = d.t->first<other_projectile>();
  ASSERT_NE(shell, nullptr);
  EXPECT_NEAR(shell->direction(), angle, 1.0);
  // The screen kick: rolled by a degree, level again after 10 frames.
  EXPECT_EQ(d.t->canvas().view_roll(), 1);
  d.t.step(10);
  EXPECT_EQ(d.t->canvas().view_roll(), 0);
}

TEST(FireButton, SingleShotNeverRunsOut) {
  Duel d;
  d.tap(kFire);
  EXPECT_TRUE(d.me().ammo()->at("ss").inf);
  EXPECT_EQ(d.g().turn, 0);
}

TEST(FireButton, DoesNothingOutOfTurnOrWhileTheFieldIsBusy) {
  Duel d;
  d.g().turn = 0;
  d.tap(kFire);
  EXPECT_EQ(d.g().shootround, 0);
  EXPECT_EQ(d.plays("shooting") + d.plays("noammo"), 0);

  d.g().turn = 1;
  d.tap(kFire);  // a shell in flight
  ASSERT_FALSE(ready(*d.t));
  d.g().turn = 1;  // as if it were the computer's shell
  d.tap(kFire);
  EXPECT_EQ(d.g().shootround, 1);
  EXPECT_EQ(d.plays("shooting"), 1);
}

TEST(FireButton, WithoutStockRefusesWithOneNotice) {
  Duel d;
  d.me().weapon = "fs";  // no Five Shoot at the start of a match
  d.tap(kPowerReadout);
  ASSERT_TRUE(d.t->exists<power>());
  d.tap(kFire);
  EXPECT_FALSE(d.t->exists<power>());  // the gauge closed even though the shot was refused
  EXPECT_EQ(d.plays("noammo"), 1);
  EXPECT_EQ(d.t->count<noammo_notice>(), 1);
  EXPECT_EQ(d.g().turn, 1);
  EXPECT_EQ(d.g().shootround, 0);
  EXPECT_TRUE(ready(*d.t));
  d.t.step(20);
  const double alpha = d.t->first<noammo_notice>()->alpha;
  d.tap(kFire);  // the sound again, but the fade goes on
  EXPECT_EQ(d.plays("noammo"), 2);
  EXPECT_EQ(d.t->count<noammo_notice>(), 1);
  EXPECT_LT(d.t->first<noammo_notice>()->alpha, alpha);
  // 67 frames after it appeared it is gone.
  d.t.step(67 - 22);
  EXPECT_TRUE(d.t->exists<noammo_notice>());
  d.t.step(1);
  EXPECT_FALSE(d.t->exists<noammo_notice>());
}

TEST(MoveKeys, OneMoveIs60PixelsOver120Frames) {
  Duel d;
  const double x0 = d.me().x;
  d.tap(kLeft);
  EXPECT_EQ(d.g().move, 2);
  EXPECT_EQ(d.plays("snd_tank_move"), 1);
  EXPECT_EQ(d.plays("ui_beep"), 1);
  d.t.step(60);
  d.tap(kRight);  // a move under way: no beep, no new move
  d.tap(kLeft);
  EXPECT_EQ(d.plays("ui_beep"), 1);
  d.t.step(57);
  EXPECT_DOUBLE_EQ(d.me().x, x0 - 60);
  EXPECT_EQ(d.g().move1, 0);
  d.tap(kRight);
  d.t.step(120);
  EXPECT_DOUBLE_EQ(d.me().x, x0);
  d.tap(kRight);
  d.t.step(120);
  EXPECT_EQ(d.g().move, 0);
  d.tap(kLeft);  // budget spent: the beep, nothing more
  EXPECT_EQ(d.plays("ui_beep"), 4);
  EXPECT_EQ(d.plays("snd_tank_move"), 3);
  EXPECT_EQ(d.g().move1, 0);
}

TEST(MoveKeys, OnlyOnAQuietTurnOfThePlayer) {
  Duel d;
  d.g().turn = 0;
  d.tap(kLeft);
  EXPECT_EQ(d.g().move, 3);
  EXPECT_EQ(d.plays("ui_beep"), 1);
}

TEST(MoveKeys, EdgesRefuseAndStopMoves) {
  struct Case {
    Spot key;
    double from;
    double stop;    // where the move ends
    bool started;
  };
  const Case cases[] = {
      {kLeft, 12, 12, false},  // already at the edge
      {kLeft, 40, 12, true},   // stops at x <= 12
      {kRight, 788, 788, false},
      {kRight, 770, 784, true},  // stops at x >= 784
  };
  for (const Case& c : cases) {
    Duel d;
    d.me().x = c.from;
    d.tap(c.key);
    EXPECT_EQ(d.g().move, c.started ? 2 : 3) << c.from;
    d.t.step(130);
    EXPECT_DOUBLE_EQ(d.me().x, c.stop) << c.from;
    EXPECT_EQ(d.g().move1 + d.g().move2, 0) << c.from;
  }
}

TEST(MoveKeys, TheMoveGoesOnWhenThePlayerFires) {
  Duel d;
  const double x0 = d.me().x;
  d.tap(kLeft);
  d.tap(kFire);
  EXPECT_EQ(d.g().turn, 0);
  d.t.step(119);
  EXPECT_DOUBLE_EQ(d.me().x, x0 - 60);
}

TEST(AngleKeys, StepAndWrap) {
  struct Case {
    double from;
    Spot key;
    double to;
  };
  const Case cases[] = {{359, kUpAngle, 0}, {0, kDownAngle, 359}, {359.4, kUpAngle, 0.4}, {45, kUpAngle, 46},
                        {45, kDownAngle, 44}};
  Duel d;
  for (const Case& c : cases) {
    d.g().angle = c.from;
    d.tap(c.key);
    EXPECT_NEAR(d.g().angle, c.to, 1e-9) << c.from;
  }
  d.g().turn = 0;  // no turn check on the angle
  d.g().angle = 10;
  d.tap(kUpAngle);
  EXPECT_EQ(d.g().angle, 11);
}

TEST(PowerKeys, StartingPowerAndLimits) {
  for (std::uint64_t seed = 1; seed < 12; ++seed) {
    Duel d(seed);
    int p = static_cast<int>(std::lround(d.g().charge * 12));
    EXPECT_TRUE(p % 12 == 0 && p >= 12 && p <= 72) << p;
  }
  Duel d;
  d.g().charge = 100 / 12.0;
  d.tap(kPowerPlus);
  EXPECT_EQ(std::lround(d.g().charge * 12), 100);
  d.g().charge = 0;
  d.tap(kPowerMinus);
  EXPECT_EQ(d.g().charge, 0);
  d.tap(kPowerPlus);
  d.tap(kPowerPlus);
  EXPECT_EQ(std::lround(d.g().charge * 12), 2);
  EXPECT_EQ(d.plays("ui_beep"), 4);
  // A hundred presses from 100 down land exactly on 0.
  d.g().charge = 100 / 12.0;
  for (int i = 0; i < 105; ++i) d.tap(kPowerMinus);
  EXPECT_EQ(d.g().charge, 0);
}

TEST(PowerGauge, OpensReSnappedAndTheHandleDecides) {
  Duel d;
  d.g().charge = 37.4 / 12;
  d.tap(kPowerReadout);
  ASSERT_TRUE(d.t->exists<power>());
  EXPECT_EQ(d.g().charge, 37 / 12.0);
  EXPECT_DOUBLE_EQ(d.t->first<power_hand>()->x, 400 + std::round(37 * 2.4));
  // A touch held anywhere over the track moves the handle there.
  const long f = d.t->frame_count();
  d.t.input.touch_down(f, 520, 380).touch_move(f + 2, 700, 380).touch_up(f + 4);
  d.t.step();
  EXPECT_EQ(d.g().charge, 50 / 12.0);
  EXPECT_TRUE(d.t->first<power_hand>()->pressed);
  d.t.step(4);
  EXPECT_EQ(d.g().charge, 50 / 12.0);  // off the track's end the handle stays
  // Step keys do nothing lasting while the gauge is open.
  d.tap(kPowerPlus);
  EXPECT_EQ(d.g().charge, 50 / 12.0);
  // The handle never leaves the track: the ends give 0 and 100.
  d.t.input.touch_down(d.t->frame_count(), 641, 380);
  d.t.step();
  EXPECT_EQ(d.g().charge, 100 / 12.0);
  d.t.input.touch_move(d.t->frame_count(), 400, 380).touch_up(d.t->frame_count() + 1);
  d.t.step(2);
  EXPECT_EQ(d.g().charge, 0);
  // The close key at the panel's right end, and the read-out, both close it.
  d.release_at(675, 380);
  EXPECT_FALSE(d.t->exists<power>());
  EXPECT_FALSE(d.t->exists<power_hand>());
  d.tap(kPowerReadout);
  d.tap(kPowerReadout);
  EXPECT_FALSE(d.t->exists<power>());
}

}  // namespace
}  // namespace korv::testing
