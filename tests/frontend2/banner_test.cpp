/*
 * Runs a banner against fake connectivity and ad services and reads back its calls as one ordered
 * list of strings. BannerGame installs both fakes before a test starts a screen, because the
 * banner acts at the moment its screen creates it. The tests also watch BANNER_ID in the globals,
 * which holds the unit id after a placement and stays empty otherwise.
 */
#include <gtest/gtest.h>

#include "battle/globals.h"
#include "frontend/banner.h"
#include "frontend/config.h"
#include "runtime/services.h"
#include "support/test_game.h"

namespace korv::testing {
namespace {

struct FakeNet : Connectivity {
  bool up = true;
  bool online() const override { return up; }
};

struct FakeAds : AdService {
  std::vector<std::string> calls;
  void initialise(const std::string& id) override { calls.push_back("init " + id); }
  void add_banner(const std::string& id, int size) override {
    calls.push_back("add " + id + " " + std::to_string(size));
  }
  // Cutting the coordinates to int keeps the recorded text exact: 10.0 is logged as "10", where
  // to_string on the double would give "10.000000".
  void move_banner(double x, double y) override {
    calls.push_back("move " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
  }
};

struct BannerGame : TestGame {
  FakeNet net;
  FakeAds ads;
  BannerGame() {
    services(*game).connectivity = &net;
    services(*game).ads = &ads;
    game->add_screen("with_banner", [](Game& g) { g.create<banner>(0, 0); });
    game->add_screen("plain", [](Game&) {});
  }
};

TEST(Banner, OnlineItInitialisesAddsAndMovesInThatOrder) {
  BannerGame g;
  g->start("with_banner");
  const std::string id = config::kBannerUnitId;
  EXPECT_EQ(g.ads.calls, (std::vector<std::string>{"init " + id, "add " + id + " 1", "move 10 56"}));
  EXPECT_EQ(globals(*g.game).BANNER_ID, id);
  g.step(100);
  EXPECT_EQ(g.ads.calls.size(), 3u);  // once, at creation
}

TEST(Banner, OfflineNothingHappensUntilAScreenWithABannerIsEnteredAgain) {
  BannerGame g;
  g.net.up = false;
  g->start("with_banner");
  g.step(10);
  g.net.up = true;
  // The banner made offline is not woken by the connection coming back. It takes a newly created
  // one, which the detour through the plain screen provides.
  g.step(10);
  EXPECT_TRUE(g.ads.calls.empty());
  EXPECT_TRUE(globals(*g.game).BANNER_ID.empty());
  g->goto_screen("plain");
  g.step();
  g->goto_screen("with_banner");
  g.step();
  EXPECT_EQ(g.ads.calls.size(), 3u);
}

TEST(Banner, WithoutDeviceServicesItIsInertAndDrawsNothing) {
  TestGame g;
  banner* b = g->create<banner>(0, 0);
  EXPECT_FALSE(b->visible);
  EXPECT_TRUE(globals(*g.game).BANNER_ID.empty());
  g.step(5);
}

}  // namespace
}  // namespace korv::testing
