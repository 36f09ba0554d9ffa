// The new game setup: it opens on the last choices made, the name rules, the match
// controller made by accept, the keyboard shutting out the other controls, and the second
// player with their own name and colour.
#include <gtest/gtest.h>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "front_fixture.h"
#include "frontend/keyboard.h"
#include "frontend/remembered.h"
#include "frontend/setup.h"
#include "frontend/setup_opponent.h"

namespace korv::testing {
namespace {

constexpr double kBackX = 290, kAcceptX = 497, kButtonsY = 413;

struct SetupChoices {
  std::string name;
  int rounds;
  Color color;
  int dif, wind;
};

SetupChoices read(Front& f) {
  return {f->first<player_name>()->names, f->first<round_select>()->gameround,
          f->first<color_select>()->tankcolor, globals(*f).dif, globals(*f).wind};
}

TEST(Setup, OpensOnTheDefaultsThenOnTheChoicesTheLastMatchStartedWith) {
  Front f("room_setup");
  f.step();
  auto d = read(f);
  EXPECT_EQ(d.name, "Player");
  EXPECT_EQ(d.rounds, 10);
  EXPECT_EQ(d.color, c_navy);
  EXPECT_EQ(d.dif, 1);
  EXPECT_EQ(d.wind, 0);

  auto choose = [&] {
    f.tap(330, 200);  // 3 rounds
    f.tap(450, 270);  // red
    f.tap(360, 320);  // easy
    f.tap(320, 325);  // wind on
    f->keyboard_string = "Some One";
    f.step();
  };
  choose();
  auto c = read(f);
  EXPECT_EQ(c.rounds, 3);
  EXPECT_EQ(c.color, c_red);
  EXPECT_EQ(c.dif, 0);
  EXPECT_EQ(c.wind, 1);
  EXPECT_EQ(c.name, "Some_One");

  // Back out: no match started with them, so the next visit opens on the defaults again.
  f.tap(kBackX, kButtonsY);
  ASSERT_EQ(f.screen(), "menu");
  f->goto_screen("room_setup");
  f.step();
  EXPECT_EQ(read(f).rounds, 10);
  choose();
  f.tap(kAcceptX, kButtonsY);
  ASSERT_EQ(f.screen(), "room_game");
  f->goto_screen("room_setup");
  f.step();
  auto again = read(f);
  EXPECT_EQ(f->keyboard_string, "Some One") << "remembered as typed, the space kept";
  EXPECT_EQ(again.name, "Some_One");
  EXPECT_EQ(again.rounds, 3);
  EXPECT_EQ(again.color, c_red);
  EXPECT_EQ(again.dif, 0);
  EXPECT_EQ(again.wind, 1);
  EXPECT_EQ(remembered(*f).text("colour"), "red");
}

TEST(Setup, OpensOnRememberedChoicesFromAnEarlierRun) {
  TestGame t(1, true);
  SettingsStore& kept = remembered(*t);
  for (auto [key, value] : {std::pair{"name", "Big Al"}, {"rounds", "30"}, {"colour", "white"}, {"level", "2"},
                            {"wind", "1"}})
    ASSERT_TRUE(kept.assign(key, value)) << key;
  t->start("room_setup");
  t.step();
  EXPECT_EQ(t->keyboard_string, "Big Al");
  EXPECT_EQ(t->first<player_name>()->names, "Big_Al");
  EXPECT_EQ(t->first<round_select>()->gameround, 30);
  EXPECT_DOUBLE_EQ(t->first<round_select>()->x, 544);  // the highlight on its tile
  EXPECT_EQ(t->first<color_select>()->tankcolor, c_white);
  EXPECT_EQ(globals(*t).dif, 2);
  EXPECT_DOUBLE_EQ(t->first<dif_select>()->x, 513);
  EXPECT_EQ(globals(*t).wind, 1);
  EXPECT_EQ(t->first<gamewind>()->image_index, 1);
}

struct TileCase {
  double x, y;
  int rounds;  // 0: not a rounds tile
  int dif;     // -1: not a difficulty area
};

class SetupTiles : public ::testing::TestWithParam<TileCase> {};

// Tile edges count; on a shared edge of two difficulty areas the later one wins.
TEST_P(SetupTiles, PressChooses) {
  const TileCase& t = GetParam();
  Front f("room_setup");
  f.step();
  f.tap(t.x, t.y);
  if (t.rounds) {
    EXPECT_EQ(f->first<round_select>()->gameround, t.rounds);
  }
  if (t.dif >= 0) {
    EXPECT_EQ(globals(*f).dif, t.dif);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, SetupTiles,
                         ::testing::Values(TileCase{309, 185, 3, -1}, TileCase{356, 232, 3, -1},
                                           TileCase{360, 200, 10, -1},  // between tiles: unchanged
                                           TileCase{414, 200, 5, -1}, TileCase{591, 210, 30, -1},
                                           TileCase{347, 304, 0, 0}, TileCase{431, 320, 0, 1},
                                           TileCase{515, 320, 0, 2}, TileCase{601, 320, 0, 1}));

TEST(Setup, NameRules) {
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {
      {"Player", "Player"},       {"", "Player"},
      {"two words", "two_words"}, {"abcdefghijkl", "abcdefghijk"},
      {"ÅßĐ€•√πabcdefg", "ÅßĐ€•√πabcd"},  // characters, not bytes
      {" ", "_"},
  };
  for (const Case& c : cases) EXPECT_EQ(match_name(c.typed), c.name) << c.typed;
}

TEST(Setup, TheFieldCutsTheBufferAndTheMatchGetsTheName) {
  Front f("room_setup");
  f.step();
  f->keyboard_string.clear();
  f.input.type(f.now(), "Dear old friend");
  f.step();
  EXPECT_EQ(f->keyboard_string, "Dear old fr");  // the twelfth character is lost
  f.tap(kAcceptX, kButtonsY);
  ASSERT_EQ(f.screen(), "room_game");
  auto* cc = f->first<cannoncontroller>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->name, "Dear_old_fr");
  EXPECT_EQ(cc->turn_maxround, 10);
  EXPECT_EQ(cc->tank_color, c_navy);
}

TEST(Setup, AcceptAlwaysMakesAFreshController) {
  Front f("room_setup");
  f.step();
  auto* old = f->create<cannoncontroller>(0, 0);
  old->money = 5000;
  const Handle old_id = old->id();
  // Pressed on accept, lifted outside: a new controller, and still on the setup screen.
  f.input.touch_down(f.now(), kAcceptX, kButtonsY);
  f.input.touch_move(f.now() + 1, 100, 100);
  f.input.touch_up(f.now() + 2);
  f.step(3);
  EXPECT_EQ(f.screen(), "room_setup");
  EXPECT_EQ(f->find(old_id), nullptr);
  ASSERT_EQ(f->count<cannoncontroller>(), 1);
  EXPECT_EQ(f->first<cannoncontroller>()->money, 0);
  EXPECT_EQ(f->first<newgame_accept>()->pressed, 0);
}

TEST(Setup, WhileTheKeyboardIsOpenOnlyTheNameFieldAnswers) {
  Front f("room_setup");
  f.step();
  f.tap(400, 150);  // the name field opens the keyboard
  ASSERT_TRUE(f->exists<keyboard>());
  const int beeps = f.audio.count("play", "ui_beep");
  f.tap(330, 200);  // rounds: not hidden by the keyboard, still ignored
  f.tap(320, 325);  // wind, under the keyboard: the key there types
  EXPECT_EQ(f->first<round_select>()->gameround, 10);
  EXPECT_EQ(globals(*f).wind, 0);
  f.tap(400, 150);  // the field beeps and opens no second keyboard
  EXPECT_EQ(f->count<keyboard>(), 1);
  EXPECT_EQ(f.audio.count("play", "ui_beep"), beeps + 1 + 1);  // the key under wind, the field
}

TEST(Setup, ASecondPlayerHasTheirOwnNameAndNeverTheFirstPlayersColour) {
  namespace P = player2_layout;
  Front f("room_setup");
  f.step();
  auto tile_middle = [](int i) { return P::kTileLeft + P::kTileStep * i + P::kTileW / 2; };
  const double tiles_y = P::kTileTop + P::kTileH / 2;
  f.tap(523, 97);  // "Player 2"
  ASSERT_TRUE(f->exists<player2_card>());
  opponent_select& against = *f->first<opponent_select>();
  EXPECT_EQ(against.opponent, Opponent::person);
  EXPECT_EQ(f->keyboard_string, "Player 2") << "the card has the typed text";

  // Typed through the same keyboard and rules; the first player's name is left alone.
  f.tap(P::kFieldLeft + 20, P::kFieldTop + 20);
  ASSERT_TRUE(f->exists<keyboard>());
  f->keyboard_string.clear();
  f.input.type(f.now(), "Bea  Two and more");
  f.step();
  EXPECT_EQ(against.names2, "Bea__Two_an");
  EXPECT_EQ(f->first<player_name>()->names, "Player");
  f->first<keyboard>()->close();
  f.step();

  const int refusals = f.audio.count("play", "noammo");
  f.tap(tile_middle(0), tiles_y);  // navy, the first player's
  EXPECT_EQ(against.tankcolor2, c_red);
  EXPECT_EQ(f.audio.count("play", "noammo"), refusals + 1);
  f.tap(tile_middle(1), tiles_y);  // yellow
  EXPECT_EQ(against.tankcolor2, c_yellow);
  f.hold(P::kOkX + 80, P::kOkY + 20, 2);
  ASSERT_FALSE(f->exists<player2_card>());
  EXPECT_EQ(f->keyboard_string, "Player") << "the first player's name has the buffer again";

  // The first player takes yellow: the second moves on to the next colour free.
  f.tap(389, 270);
  EXPECT_EQ(f->first<color_select>()->tankcolor, c_yellow);
  EXPECT_EQ(against.tankcolor2, c_red);
  // The computer's level is not offered.
  f.tap(360, 320);
  EXPECT_EQ(globals(*f).dif, 1);

  // Emptied, the name is "Player 2".
  f.tap(523, 97);
  f->keyboard_string.clear();
  f.step();
  f.hold(P::kOkX + 80, P::kOkY + 20, 2);
  EXPECT_EQ(against.names2, "Player 2");

  f.tap(kAcceptX, kButtonsY);
  ASSERT_EQ(f.screen(), "room_game");
  auto* cc = f->first<cannoncontroller>();
  EXPECT_EQ(cc->opponent, Opponent::person);
  EXPECT_EQ(cc->name, "Player");
  EXPECT_EQ(cc->name2, "Player 2");
  EXPECT_EQ(cc->tank_color2, c_red);
  EXPECT_EQ(f->first<enemy>()->tint, c_red);
}

TEST(Setup, BackToTheComputerTheLevelAnswersAgain) {
  Front f("room_setup");
  f.step();
  f.tap(523, 97);
  f.hold(player2_layout::kOkX + 80, player2_layout::kOkY + 20, 2);
  f.tap(377, 97);  // "Computer"
  EXPECT_FALSE(f->exists<player2_card>());
  f.tap(360, 320);  // easy
  EXPECT_EQ(globals(*f).dif, 0);
  f.tap(kAcceptX, kButtonsY);
  EXPECT_EQ(f->first<cannoncontroller>()->opponent, Opponent::computer);
}

}  // namespace
}  // namespace korv::testing
