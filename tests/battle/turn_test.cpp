// The turn cycle: ready, the end of a round, the wind.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "arsenal/single_shot.h"
#include "battle/explosion.h"
#include "battle/hud.h"
#include "battle/projectile.h"
#include "battle/turn.h"
#include "battle_fixture.h"

using namespace korv;
using korv::testing::Battle;

namespace {
class a_counted_body : public other_projectile {};
}  // namespace

TEST(Turn, ReadyWaitsForCountedBodiesAndExplosionsOnly) {
  Battle b;
  Game& g = b.game();
  EXPECT_TRUE(ready(g));
  auto* shell = g.create<single_shot>(400, -100);
  EXPECT_FALSE(ready(g));
  shell->destroy();
  EXPECT_TRUE(ready(g));
  auto* body = g.create<a_counted_body>(400, 100);
  EXPECT_FALSE(ready(g));
  body->destroy();
  // Explosions in the air: the size1 kind holds the turn until its animation ends.
  g.create<size1_explosion>(400, 50);
  EXPECT_FALSE(ready(g));
  EXPECT_TRUE(b.t.step_until([&] { return ready(g); }, 100));
  // Size10 and size11 explosions do not hold it.
  g.create<size10_explosion>(400, 50);
  g.create<size11_explosion>(400, 50);
  EXPECT_TRUE(ready(g));
}

TEST(Turn, RoundEndsOnlyOnceTheFieldIsQuiet) {
  Battle b;
  Game& g = b.game();
  g.create<single_shot>(400, -4000);  // a shell high above that will take long to fall
  b.computer()->destroy();
  b.t.step(30);
  EXPECT_EQ(g.pending_screen(), "");
  EXPECT_EQ(b.ctl().turn_round, 1);
  g.destroy_all<missile_parent>();
  EXPECT_TRUE(b.t.step_until([&] { return g.screen() == "scores"; }, 12));
  EXPECT_EQ(b.ctl().turn_round, 2);
  EXPECT_EQ(b.g().win, 1);
}

TEST(Turn, EveryOutcomeOfTheRound) {
  struct Case {
    bool player, computer;
    int win;
    double bonus_money, bonus_money2;
    bool ends;
  } cases[] = {
      {true, true, 0, 0, 0, false},
      {true, false, 1, 600, 0, true},
      {false, true, 2, 0, 600, true},
      {false, false, 0, 0, 0, true},  // both destroyed: no winner, no bonus, the round still counts
  };
  for (const Case& c : cases) {
    Battle b;
    b.g().win = 2;  // a stale outcome is always reset
    const double money = b.ctl().money, money2 = b.ctl().money2;
    if (!c.player) b.player()->destroy();
    if (!c.computer) b.computer()->destroy();
    gameover(b.game());
    EXPECT_EQ(b.g().win, c.win);
    EXPECT_EQ(b.ctl().money, money + c.bonus_money);
    EXPECT_EQ(b.ctl().money2, money2 + c.bonus_money2);
    EXPECT_EQ(b.ctl().turn_round, c.ends ? 2 : 1);
    EXPECT_EQ(b.ctl().rounds_won, c.win == 1 ? 1 : 0);  // the match's tally of won rounds
    EXPECT_EQ(b.ctl().rounds_won2, c.win == 2 ? 1 : 0);
    EXPECT_EQ(b.game().pending_screen(), c.ends ? "scores" : "");
    EXPECT_EQ(b.events("round_end").size(), c.ends ? 1u : 0u);
  }
}

TEST(Turn, BothTanksInOneBlastEndTheRoundWithoutAWinner) {
  Battle b;
  b.g().turn = 0;
  b.g().thealth = 3;
  b.g().ehealth = 3;
  // Bring the tanks together so one size4 blast reaches both hit points.
  b.computer()->x = b.player()->x + 30;
  b.t.step(2);
  tank* p = b.player();
  b.game().create<size4_explosion>(p->x + 15, p->y - 9);
  EXPECT_FALSE(b.game().exists<tank>());
  EXPECT_FALSE(b.game().exists<enemy>());
  const double money = b.ctl().money, money2 = b.ctl().money2;
  EXPECT_TRUE(b.t.step_until([&] { return b.game().screen() == "scores"; }, 200));
  EXPECT_EQ(b.g().win, 0);
  EXPECT_EQ(b.ctl().money, money);
  EXPECT_EQ(b.ctl().money2, money2);
  EXPECT_EQ(b.ctl().turn_round, 2);
}

TEST(Turn, WindOffKeepsTheAirStill) {
  Battle b;
  b.g().wind = 0;
  for (int i = 0; i < 20; ++i) {
    b.g().windspeed = 7;
    b.t.step(1);
    EXPECT_EQ(b.g().windspeed, 0);
  }
}

TEST(Turn, WindIsDrawnOncePerExchangeAtTheQuietPlayerTurn) {
  Battle b;
  Game& g = b.game();
  b.g().wind = 1;
  korv::round* panel = g.first<korv::round>();
  ASSERT_EQ(panel->sabit, 0);
  std::map<int, int> seen;
  for (int draw = 0; draw < 2000; ++draw) {
    panel->sabit = 0;  // the computer's reset timer opens the latch after each of its shots
    b.g().windspeed = 99;
    b.t.step(1);
    ASSERT_EQ(panel->sabit, 1);
    ASSERT_GE(b.g().windspeed, -10);
    ASSERT_LE(b.g().windspeed, 10);
    const int drawn = b.g().windspeed;
    ++seen[drawn];
    // With the latch closed the wind stays as drawn.
    b.t.step(1);
    ASSERT_EQ(b.g().windspeed, drawn);
  }
  EXPECT_EQ(seen.size(), 21u);
  // The two extremes come half as often as the values between.
  EXPECT_LT(seen[10], seen[5]);
  EXPECT_LT(seen[-10], seen[-5]);

  // Not while it is the computer's turn, nor while a shell flies.
  panel->sabit = 0;
  b.g().windspeed = 99;
  b.g().turn = 0;
  b.t.step(1);
  EXPECT_EQ(b.g().windspeed, 99);
  b.g().turn = 1;
  g.create<single_shot>(400, -4000);
  b.t.step(1);
  EXPECT_EQ(b.g().windspeed, 99);
}
