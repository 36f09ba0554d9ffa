// The command line of autoplay: the match it sets up and its store rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "battle/globals.h"
#include "frontend/setup.h"
#include "frontend/setup_opponent.h"
#include "support/test_game.h"

namespace korv::app {
namespace {

// Checks the command line in two stages: parse_options turning arguments into Options, then
// preset_setup carrying those into the setup screen. The parse helper puts a program name in
// front, so test rows list only the real arguments. The second test reads the result back from the
// globals and the setup's own objects, after the screen has opened.
bool parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "korvinelda");
  return parse_options(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(AutoplayOptions, SetTheMatchAndRefuseWhatIsNoChoice) {
  Options d;
  std::string error;
  ASSERT_TRUE(parse({}, d, error));
  EXPECT_FALSE(d.autoplay);
  EXPECT_EQ(d.rounds, 3);
  EXPECT_EQ(d.difficulty, 1);
  EXPECT_EQ(d.wind, 0);
  EXPECT_EQ(d.autoplay_buy, "varied");
  EXPECT_EQ(d.opponent, "computer");

  Options o;
  ASSERT_TRUE(
      parse({"--autoplay", "--rounds", "5", "--difficulty=2", "--wind", "1", "--autoplay-buy", "spread", "--opponent",
             "person"},
            o, error))
      << error;
  EXPECT_EQ(o.opponent, "person");
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.rounds, 5);
  EXPECT_EQ(o.difficulty, 2);
  EXPECT_EQ(o.wind, 1);
  EXPECT_EQ(o.autoplay_buy, "spread");

  // Covers values just outside the ranges, such as rounds 0 and difficulty 3 or -1, words where a
  // number belongs, an unknown buying rule, and a value given to the plain switch --autoplay.
  const std::vector<std::vector<const char*>> bad = {
      {"--rounds", "0"}, {"--rounds", "x"}, {"--difficulty", "3"},     {"--difficulty", "-1"},
      {"--wind", "2"},   {"--wind", "on"},  {"--autoplay-buy", "all"}, {"--autoplay=1"}};
  for (const auto& args : bad) {
    // Fresh for each row, so nothing an earlier row managed to set can carry over.
    Options b;
    EXPECT_FALSE(parse(args, b, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

TEST(AutoplayOptions, WithoutAutoplayTheyPresetThePersonsSetup) {
  struct Case {
    std::vector<const char*> args;
    // Without --rounds the setup keeps its own 10 although Options starts at 3, so the preset must
    // pass on only what was really given.
    int rounds, dif, wind;
    bool tile_lit;
    // Defaulted so that only the row about the opponent has to name one.
    Opponent against = Opponent::computer;
  } cases[] = {
      {{}, 10, 1, 0, true},  // the setup's own defaults
      {{"--rounds", "5", "--difficulty", "2", "--wind", "1"}, 5, 2, 1, true},
      {{"--difficulty=0"}, 10, 0, 0, true},
      {{"--rounds", "7"}, 7, 1, 0, false},  // no tile offers 7: kept, none lit
      {{"--autoplay", "--rounds", "5", "--wind", "1"}, 10, 1, 0, true},  // autoplay's own match
      {{"--opponent", "person"}, 10, 1, 0, true, Opponent::person},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse(c.args, o, error)) << error;
    testing::TestGame g(1, true);
    preset_setup(o, *g);
    for (int visit = 0; visit < 2; ++visit) {  // every visit of the setup opens on them
      g->goto_screen("room_setup");
      g.step();
      const round_select* r = g->first<round_select>();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->gameround, c.rounds);
      EXPECT_EQ(r->visible, c.tile_lit);
      EXPECT_EQ(globals(*g).dif, c.dif);
      EXPECT_EQ(globals(*g).wind, c.wind);
      EXPECT_EQ(g->first<gamewind>()->image_index, c.wind);
      EXPECT_EQ(g->first<opponent_select>()->opponent, c.against);
      // Leaving for the menu makes the second pass open the setup anew instead of reading the
      // first visit's objects again.
      g->goto_screen("menu");
      g.step();
    }
  }
}

}  // namespace
}  // namespace korv::app
