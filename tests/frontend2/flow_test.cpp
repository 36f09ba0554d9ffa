// The title and the banner inside the game's own screen graph.
#include <gtest/gtest.h>

#include "frontend/banner.h"
#include "frontend/title.h"
#include "runtime/services.h"
#include "support/test_game.h"

namespace korv::testing {
namespace {

TEST(Flow, StartUpOpensTheTitleAndTheTitleEndsOnTheMenu) {
  TestGame g(3, true);
  g->start("startup");
  g.step();
  ASSERT_EQ(g->screen(), "title");
  EXPECT_TRUE(g->exists<logoAnimation>());
  ASSERT_TRUE(g.step_until([&] { return g->screen() == "menu"; }, 3000));
  EXPECT_EQ(g.audio.count("play", "ui_beep"), 0);
}

struct Net : Connectivity {
  bool up = true;
  bool online() const override { return up; }
};

struct CountingAds : AdService {
  int inits = 0, adds = 0, moves = 0;
  void initialise(const std::string&) override { ++inits; }
  void add_banner(const std::string&, int) override { ++adds; }
  void move_banner(double, double) override { ++moves; }
};

TEST(Flow, EveryVisitToTheMenuPlacesTheBannerAndNoOtherScreenDoes) {
  TestGame g(3, true);
  Net net;
  CountingAds ads;
  services(*g.game).connectivity = &net;
  services(*g.game).ads = &ads;
  g->start("startup");
  ASSERT_TRUE(g.step_until([&] { return g->screen() == "menu"; }, 3000));
  g.step();
  EXPECT_EQ(ads.adds, 1);
  int visits = 1;
  for (const char* other : {"credit", "room_settings", "room_setup"}) {
    g->goto_screen(other);
    g.step(3);
    EXPECT_EQ(ads.adds, visits++) << other;
    g->goto_screen("menu");
    g.step();
  }
  EXPECT_EQ(ads.inits, 4);
  EXPECT_EQ(ads.adds, 4);
  EXPECT_EQ(ads.moves, 4);
  net.up = false;
  g->goto_screen("credit");
  g.step();
  g->goto_screen("menu");
  g.step();
  EXPECT_EQ(ads.adds, 4);
  EXPECT_EQ(g->count<banner>(), 1);  // the object stands, inert
}

}  // namespace
}  // namespace korv::testing
