// A whole match through the real screens: battle, results, store, battle, … main menu,
// with the match controller and the computer's stock carried between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/enemy_per.h"
#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "between_rounds/autoplay.h"
#include "between_rounds/scores.h"
#include "between_rounds/store.h"
#include "support/test_game.h"

namespace korv {
namespace {

using testing::TestGame;

struct Match {
  TestGame t{5, true};
  std::vector<std::string> log;
  Match() {
    t->trace().listen([this](const std::string& line) { log.push_back(line); });
    t->start("menu");
    t.step();
  }
  void press(PressPoint p) {
    t.input.tap(t->frame_count(), p.x, p.y);
    t.step();
  }
  int count(const std::string& needle) const {
    int n = 0;
    for (const std::string& l : log) n += l.find(needle) != std::string::npos;
    return n;
  }
};

TEST(MatchFlow, ThreeRoundsPassResultsAndStoreAndEndOnTheMenu) {
  Match m;
  Game& g = *m.t;
  auto* cc = g.create<cannoncontroller>(11, 11);
  cc->turn_maxround = 3;
  g.goto_screen("room_game");
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    m.t.step(150);  // the tanks have landed, the field is quiet
    ASSERT_EQ(g.screen(), "room_game");
    ASSERT_TRUE(g.exists<enemy>());
    g.destroy_all<enemy>();  // the player wins the round
    ASSERT_TRUE(m.t.step_until([&] { return g.screen() == "scores"; }, 60));
    EXPECT_EQ(round_line(g), "Round   " + std::to_string(round) + " / 3");
    EXPECT_EQ(globals(g).win, 1);
    EXPECT_EQ(g.count<enemy_per>(), 1);  // one stock for the whole match
    int computer_buys = m.count("\"ev\":\"buy\",\"account\":\"money2\"");
    m.press(scores_continue_point());
    if (round == 3) break;
    ASSERT_EQ(g.screen(), "store");
    // The computer has its battle money and always affords something at the opening.
    EXPECT_GT(m.count("\"ev\":\"buy\",\"account\":\"money2\""), computer_buys);
    ASSERT_EQ(g.first<store_controller>()->page(), 1);
    int ts = getammo(g, "ts").n;
    EXPECT_GT(autoplay_buy(g, BuyRule::spread), 0);
    EXPECT_EQ(getammo(g, "ts").n, ts);  // it had some: spread leaves it
    m.press(store_battle_point());
    ASSERT_EQ(g.screen(), "room_game");
    EXPECT_EQ(g.first<cannoncontroller>(), cc);  // the same match goes on
  }
  EXPECT_EQ(g.screen(), "menu");
  EXPECT_FALSE(g.exists<cannoncontroller>());
  EXPECT_FALSE(g.exists<enemy_per>());
  EXPECT_EQ(m.count("\"ev\":\"match_end\""), 1);
  EXPECT_EQ(m.count("\"reason\":\"completed\""), 1);
}

}  // namespace
}  // namespace korv
