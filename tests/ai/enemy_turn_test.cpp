// The computer's turn in a real battle: the sweep that finds the player on flat ground,
// the after-shot steps, the second sweep with its question mark and the fallback lob, and
// the clock that stands still while the field is busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/computer_driver.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/projectile.h"
#include "battle/room_game.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "support/test_game.h"
#include "terrain/ground.h"

namespace korv::testing {
namespace {

struct ComputerTurn {
  TestGame t{11};
  std::vector<std::string> shots;
  explicit ComputerTurn(double player_x = 150) {
    t->add_screen("room_game", build_room_game);
    t->start("room_game");
    t->first<ground>()->h.fill(300);  // flat ground
    t.step(2);
    t->first<tank>()->x = player_x;
    t->first<enemy>()->x = 650;
    t.step(90);
    t->trace().listen([this](const std::string& line) {
      if (line.find("\"ev\":\"shot\"") != std::string::npos) shots.push_back(line);
    });
  }
  Globals& g() { return globals(*t); }
  enemy& foe() { return *t->first<enemy>(); }
  computer_driver& ai() { return *computer_of(foe()); }
  // Hands the computer its quiet turn.
  void give_turn() {
    g().turn = 0;
    g().aturn = 0;
  }
};

TEST(ComputerTurn, SweepFindsThePlayerOnFlatGroundAndFires) {
  ComputerTurn c;
  c.g().dif = 2;
  c.g().shootround = 5;  // late: exact on the hardest level
  c.give_turn();
  int frames = 0;
  while (c.g().turn == 0 && frames < 800) {
    c.t.step();
    ++frames;
  }
  ASSERT_EQ(c.g().turn, 1) << "no shot";
  EXPECT_LT(frames, 360);  // found within the first sweep
  EXPECT_EQ(c.g().aturn, 1);
  EXPECT_EQ(c.g().shootround, 6);
  EXPECT_EQ(c.ai().time, 360);
  EXPECT_EQ(c.ai().time2, 0);
  ASSERT_EQ(c.shots.size(), 1u);
  EXPECT_NE(c.shots[0].find("\"side\":\"enemy\""), std::string::npos);
  EXPECT_EQ(c.t->canvas().view_roll(), 359);  // the kick, the other way round
  EXPECT_TRUE(c.t->exists<fx::EffectSystem>());  // the smoke at the gun
  // Fly the shot out: on flat ground without wind the exact sweep shot hits the player.
  const double before = c.g().thealth;
  c.t.step_until([&] { return ready(*c.t); }, 600);
  EXPECT_LT(c.g().thealth, before);
  EXPECT_EQ(c.t->canvas().view_roll(), 0);
  // 120 frames after the shot the barrel rests again and the wind latch opens.
  c.t.step_until([&] { return c.foe().alarm[0] < 0; }, 200);
  EXPECT_EQ(c.g().dir, 100);
  EXPECT_EQ(c.g().pwr, 5.2);
  EXPECT_EQ(c.t->first<round>()->sabit, 0);
}

TEST(ComputerTurn, TwoEmptySweepsThenTheLob) {
  ComputerTurn c(790);  // right of the computer: the sweeps aim left and never meet it
  c.g().dif = 2;
  c.give_turn();
  c.t.step(360);
  EXPECT_EQ(c.ai().time2, 1);  // the stronger second sweep, question mark shown
  EXPECT_EQ(c.g().pwr, 5.8);
  EXPECT_EQ(c.g().turn, 0);
  c.t.step(359);
  EXPECT_EQ(c.g().turn, 0);
  c.t.step(1);
  EXPECT_EQ(c.g().turn, 1) << "the lob after 720 quiet frames";
  ASSERT_EQ(c.shots.size(), 1u);
  EXPECT_EQ(c.ai().time2, 0);
  EXPECT_FALSE(c.t->exists<fx::EffectSystem>());  // the lob leaves without smoke
  // The barrel points where the lob went, with a positive power for later sub-shots.
  EXPECT_GT(c.g().pwr, 0.4);
  EXPECT_LT(c.g().dir, 90);
}

TEST(ComputerTurn, ClockStandsStillWhileTheFieldIsBusy) {
  ComputerTurn c;
  c.give_turn();
  c.t.step(10);
  const int time = c.ai().time;
  const double dir = c.g().dir;
  Instance* busy = c.t->create<other_projectile>(400, -100);
  c.t.step(200);
  EXPECT_EQ(c.ai().time, time);
  EXPECT_EQ(c.g().dir, dir);
  EXPECT_EQ(c.g().turn, 0);
  busy->destroy();
  c.t.step(1);
  EXPECT_LT(c.ai().time, time);
}

}  // namespace
}  // namespace korv::testing
