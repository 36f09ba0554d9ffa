// The round results screen: heading, where continue leads, the badge, the exit dialog.
#include <gtest/gtest.h>

#include "ai/enemy_per.h"
#include "between_rounds/autoplay.h"
#include "between_rounds/message_exit.h"
#include "match_fixture.h"

namespace korv {
namespace {

using testing::MatchFixture;

TEST(Results, HeadingAndContinueFollowTheRoundCounter) {
  struct Case {
    int turn_round, maxround;
    const char* heading;
    int frame;
    const char* next;
  };
  for (Case c : {Case{3, 3, "Round   2 / 3", 1, "store"}, Case{4, 3, "Round   3 / 3", 2, "menu"},
                 Case{2, 10, "Round   1 / 10", 1, "store"}}) {
    MatchFixture m;
    m.cc->turn_round = c.turn_round;
    m.cc->turn_maxround = c.maxround;
    enemy_record(*m.t);
    m.open("scores");
    EXPECT_EQ(round_line(*m.t), c.heading);
    m.t.step();
    EXPECT_EQ(m.t->first<score_shop>()->image_index, c.frame) << c.heading;
    PressPoint p = scores_continue_point();
    m.press(p.x, p.y);
    EXPECT_EQ(m.t->screen(), c.next) << c.heading;
    EXPECT_EQ(m.t.audio.count("play", "ui_beep"), 1);
    bool over = std::string(c.next) == "menu";
    EXPECT_EQ(m.t->exists<cannoncontroller>(), !over) << c.heading;
    EXPECT_EQ(m.t->exists<enemy_per>(), !over) << c.heading;
    EXPECT_EQ(m.count_events("\"ev\":\"match_end\""), over ? 1 : 0);
  }
}

TEST(Results, PicturesLandAndTheBadgeBangsOnceAtFullSize) {
  for (int win : {0, 1, 2}) {
    MatchFixture m;
    globals(*m.t).win = win;
    m.open("scores");
    auto* enemy = m.t->first<score_enemy>();
    int bang_frame = -1, one_frame = -1;
    for (int i = 0; i < 200; ++i) {
      m.t.step();
      if (bang_frame < 0 && m.t.audio.count("play", "snd_expkisa") > 0) bang_frame = i;
      if (one_frame < 0 && enemy->xscale == 1.0) one_frame = i;
    }
    EXPECT_EQ(m.t.audio.count("play", "snd_expkisa"), win ? 1 : 0) << win;
    if (win) {
      EXPECT_EQ(bang_frame, one_frame) << win;
    }
    EXPECT_DOUBLE_EQ(enemy->xscale, 0.9);
    EXPECT_EQ(enemy->readye, 1);
    EXPECT_DOUBLE_EQ(enemy->y, 264);
    EXPECT_EQ(m.t->first<score_tank>()->drawe, 1);
    EXPECT_DOUBLE_EQ(m.t->first<score_tank>()->y, 198);
  }
}

TEST(Results, ExitDialogBlocksContinueAndItsConfirmAbandonsTheMatch) {
  MatchFixture m;
  m.cc->turn_round = 2;
  m.cc->turn_maxround = 5;
  enemy_record(*m.t);
  m.open("scores");
  PressPoint menu = scores_main_point(), go = scores_continue_point();
  m.press(menu.x, menu.y);
  m.press(menu.x, menu.y);  // a second press only beeps
  EXPECT_EQ(m.t->count<message_exit>(), 1);
  EXPECT_EQ(m.t.audio.count("play", "ui_beep"), 2);
  m.press(go.x, go.y);
  EXPECT_EQ(m.t->screen(), "scores");
  EXPECT_EQ(m.t.audio.count("play", "ui_beep"), 2);
  m.press(300, 310);  // cancel
  EXPECT_FALSE(m.t->exists<message_exit>());
  EXPECT_EQ(m.t->screen(), "scores");
  m.press(menu.x, menu.y);
  m.press(500, 310);  // confirm
  EXPECT_EQ(m.t->screen(), "menu");
  EXPECT_FALSE(m.t->exists<cannoncontroller>());
  EXPECT_FALSE(m.t->exists<enemy_per>());
  EXPECT_EQ(m.count_events("\"reason\":\"abandoned\""), 1);
}

}  // namespace
}  // namespace korv
