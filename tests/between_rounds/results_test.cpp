// The round results screen: heading, where continue leads, the badge, the exit dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/enemy_per.h"
#include "battle/tank_body.h"
#include "between_rounds/autoplay.h"
#include "between_rounds/message_exit.h"
#include "match_fixture.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"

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

TEST(Results, TheLastRoundSaysWhoWonTheMatchAndByHowMuch) {
  struct Case {
    int won, won2;
    const char* says;
  } cases[] = {
      {3, 1, "Ada wins the match by 2 rounds, 3 to 1"},
      {1, 2, "Player Ai wins the match by 1 round, 2 to 1"},
      {1, 1, "The match ends even, 1 to 1"},  // a round with no winner counts for neither
      {0, 0, "The match ends even, 0 to 0"},
  };
  for (const Case& c : cases) {
    MatchFixture m;
    m.cc->name = "Ada";
    m.cc->rounds_won = c.won;
    m.cc->rounds_won2 = c.won2;
    EXPECT_EQ(match_outcome(*m.t), c.says);
  }
  // Against a second person, their name stands for the right side.
  MatchFixture m;
  m.cc->opponent = Opponent::person;
  m.cc->name2 = "Bea";
  m.cc->rounds_won2 = 2;
  EXPECT_EQ(match_outcome(*m.t), "Bea wins the match by 2 rounds, 2 to 0");
}

// Keeps where each glyph of a font was drawn in one frame.
struct Glyphs final : RenderBackend {
  const Image* atlas = nullptr;
  struct Box {
    float left, top, right, bottom;
  };
  std::vector<Box> boxes;
  void clear(Color) override {}
  void triangles(const Vertex* v, int count, const Image* texture, Blend) override {
    if (texture != atlas) return;
    for (int i = 0; i + 2 < count; i += 3)
      boxes.push_back({std::min({v[i].x, v[i + 1].x, v[i + 2].x}), std::min({v[i].y, v[i + 1].y, v[i + 2].y}),
                       std::max({v[i].x, v[i + 1].x, v[i + 2].x}), std::max({v[i].y, v[i + 1].y, v[i + 2].y})});
  }
  // Some glyph reaches into x from..to on the line from `top` to `bottom`.
  bool any_in(float from, float to, float top, float bottom) const {
    for (const Box& b : boxes)
      if (b.right > from && b.left < to && b.bottom > top && b.top < bottom) return true;
    return false;
  }
};

TEST(Results, ALongNameFitsEveryPanelThatShowsIt) {
  // Eleven "W", the widest name the setup takes: it must stay clear of what stands beside it.
  struct Case {
    const char* screen;
    const char* font;
    float from, to, top, bottom;  // the room next to the name where no letter may go
    const char* beside;
    bool second = false;  // the long name is a second person's, on the right
  } cases[] = {
      {"room_game", "create", 88, 112, 7, 18, "the health bar"},
      {"store", "fnt_store", 752, 800, 60, 74, "the helmet of the name panel"},
      {"scores", "create", 511, 600, 174, 185, "the winner's badge"},
      {"room_game", "create", 688, 712, 7, 18, "the right-hand health bar", true},
      {"scores", "create", 511, 600, 238, 249, "the winner's badge, on the second row", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beside);
    testing::TestGame g(1, true);
    auto* cc = g->create<cannoncontroller>(11, 11);
    cc->name = "WWWWWWWWWWW";
    if (c.second) {
      cc->name = "Ada";
      cc->opponent = Opponent::person;
      cc->name2 = "WWWWWWWWWWW";
    }
    g->start(c.screen);
    g.step(90);  // the results' pictures have landed and show their rows
    Glyphs glyphs;
    glyphs.atlas = &g->assets().font(c.font)->atlas;
    g.canvas.set_backend(glyphs);
    g->draw();
    g.canvas.set_backend(g.backend);
    ASSERT_FALSE(glyphs.boxes.empty());
    EXPECT_FALSE(glyphs.any_in(c.from, c.to, c.top, c.bottom));
  }
}

TEST(Results, TheComputersPictureWearsTheColourItFoughtIn) {
  // Over many battles, and whichever colour the player chose: the computer's tank is
  // never painted like the player's, and the results show it as it was.
  const Color players[] = {{0, 0, 128}, {255, 255, 0}, {255, 0, 0}, {0, 128, 0}, {255, 255, 255}};
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    testing::TestGame g(seed, true);
    auto* cc = g->create<cannoncontroller>(11, 11);
    cc->tank_color = players[seed % 5];
    g->start("room_game");
    g.step();
    const Color fought = g->first<enemy>()->tint;
    EXPECT_FALSE(fought == cc->tank_color) << seed;
    g->goto_screen("scores");
    g.step();
    EXPECT_EQ(g->first<score_enemy>()->image_blend, fought) << seed;
  }
}

}  // namespace
}  // namespace korv
