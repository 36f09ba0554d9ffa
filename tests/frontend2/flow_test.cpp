// The title and the banner inside the game's own screen graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/banner.h"
#include "frontend/screens.h"
#include "frontend/title.h"
#include "platform/shared_assets.h"
#include "runtime/input_log.h"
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

TEST(Flow, TheTouchThatLeavesAScreenDoesNotActOnTheNext) {
  // The touch is let go over a button of the menu that has slid in under it meanwhile.
  struct Case {
    const char* from;
    double x, y;     // where it goes down, and is let go 40 frames later
    int at;          // frames into the screen
  } cases[] = {
      {"title", 300, 196, 5},    // skips the title, over "Single Player"
      {"credit", 300, 196, 5},   // leaves the credits
      {"credit", 300, 268, 60},  // ... over "Settings"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.y));
    TestGame g(3, true);
    g->start(c.from);
    g.step(c.at);
    g.input.tap(g->frame_count(), c.x, c.y, 40);
    g.step(300);
    EXPECT_EQ(g->screen(), "menu");
    // The next touch is heard again.
    g.input.tap(g->frame_count(), c.x, c.y);
    g.step(2);
    EXPECT_NE(g->screen(), "menu");
  }
}

TEST(Flow, ARecordedClickOnTheTitleEndsOnTheMenu) {
  // Down on the title's left side, up a moment later, then nothing: played back from a
  // recording it skips the title, and only the title.
  InputState down, up;
  down.x = up.x = 280;
  down.y = up.y = 200;
  down.pressed = down.held = true;
  up.released = true;
  InputPlayback recorded(nullptr, {{30, down}, {48, up}});
  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio{&platform::shared_assets()};
  Game game(Backends{&platform::shared_assets(), &canvas, &audio, &recorded}, 1);
  install_screens(game);
  std::vector<std::string> screens;
  game.trace().listen([&](const std::string& l) {
    if (l.find("\"ev\":\"screen\"") != std::string::npos) screens.push_back(l);
  });
  game.start();
  for (int i = 0; i < 1200; ++i) {
    game.frame();
    game.draw();
  }
  EXPECT_EQ(game.screen(), "menu");
  for (const std::string& l : screens) EXPECT_EQ(l.find("room_setup"), std::string::npos) << l;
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
