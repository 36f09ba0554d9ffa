// Autoplay as the command line runs it: the computer on the player's side too, through the
// controls, the menus, the results screen and the store, until the match ends.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "player/duel_fixture.h"
#include "player/pause.h"

namespace korv::testing {
namespace {

using app::AutoplayInput;
using app::AutoplayMatch;

// A game whose only input is autoplay, with its trace lines kept.
struct AutoGame {
  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio{&platform::shared_assets()};
  ScriptedInput device;  // what a person does besides
  AutoplayInput input;
  std::unique_ptr<Game> game;
  std::vector<std::string> trace;

  AutoGame(std::uint64_t seed, AutoplayMatch match, const std::string& screen) : input(device, seed, match) {
    game = std::make_unique<Game>(Backends{&platform::shared_assets(), &canvas, &audio, &input}, seed);
    input.attach(*game);
    install_screens(*game);
    game->trace().listen([this](const std::string& line) { trace.push_back(line); });
    game->start(screen);
  }
  // Runs until the game ends itself; `each` looks at every frame.
  bool run(long max_frames, const std::function<void(Game&)>& each = {}) {
    while (!game->finished() && game->frame_count() < max_frames) {
      game->frame();
      game->draw();
      if (each) each(*game);
    }
    return game->finished();
  }
  std::vector<std::string> events(const std::string& ev) const {
    std::vector<std::string> out;
    for (const std::string& l : trace)
      if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
};

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// Within each battle the shots go tank, enemy, tank, ...
void expect_alternating_shots(const std::vector<std::string>& trace) {
  std::string last;
  int shots = 0;
  for (const std::string& l : trace) {
    if (has(l, "\"ev\":\"screen\"") && has(l, "room_game")) last.clear();
    if (!has(l, "\"ev\":\"shot\"")) continue;
    const std::string side = has(l, "\"side\":\"tank\"") ? "tank" : "enemy";
    EXPECT_TRUE(last.empty() ? side == "tank" : side != last) << l;
    last = side;
    ++shots;
  }
  EXPECT_GT(shots, 4);
}

TEST(Autoplay, PlaysAWholeMatchThroughTheMenusAndTheStore) {
  AutoGame a(7, AutoplayMatch{3, 2, 1, true}, "");
  std::vector<std::string> screens;
  int level = -1, wind = -1;
  bool changed_weapon = false;
  ASSERT_TRUE(a.run(400000, [&](Game& g) {
    if (screens.empty() || screens.back() != g.screen()) {
      screens.push_back(g.screen());
      if (g.screen() == "room_game" && level < 0) {
        level = globals(g).dif;
        wind = globals(g).wind;
      }
    }
    if (tank* t = g.first<tank>()) changed_weapon = changed_weapon || t->weapon != "ss";
  }));
  // The setup's own tiles gave the match its level and wind.
  EXPECT_EQ(level, 2);
  EXPECT_EQ(wind, 1);
  // (The start-up screen passes on within the first frame.)
  const std::vector<std::string> want = {"title",     "menu",   "room_setup", "room_game", "scores", "store",
                                         "room_game", "scores", "store",      "room_game", "scores", "menu"};
  EXPECT_EQ(screens, want);
  EXPECT_EQ(a.events("round_end").size(), 3u);
  ASSERT_EQ(a.events("match_end").size(), 1u);
  EXPECT_TRUE(has(a.events("match_end")[0], "\"reason\":\"completed\""));
  expect_alternating_shots(a.trace);
  // It picked other weapons with the selector, and shopped for the player in the store.
  EXPECT_TRUE(changed_weapon);
  int player_buys = 0;
  for (const std::string& b : a.events("buy")) player_buys += has(b, "\"account\":\"money\"") ? 1 : 0;
  EXPECT_GT(player_buys, 0);
}

TEST(Autoplay, ABattleOpenedAloneTakesTheMatchSettingsAndTheSameSeedPlaysTheSameMatch) {
  // One round is not among the setup's choices; the battle's own match gets it.
  AutoplayMatch match{1, 0, 1, false};
  AutoGame a(11, match, "room_game");
  int rounds = 0, level = -1, wind = -1;
  ASSERT_TRUE(a.run(200000, [&](Game& g) {
    if (auto* c = g.find_as<cannoncontroller>(globals(g).creator); c && g.screen() == "room_game") {
      rounds = c->turn_maxround;
      level = globals(g).dif;
      wind = globals(g).wind;
    }
  }));
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(wind, 1);
  EXPECT_EQ(a.events("round_end").size(), 1u);
  EXPECT_TRUE(a.events("buy").empty());  // no store after the last round
  EXPECT_EQ(a.game->screen(), "menu");
  expect_alternating_shots(a.trace);

  AutoGame again(11, match, "room_game");
  again.run(200000);
  EXPECT_EQ(again.trace, a.trace);
}

TEST(Autoplay, ItsAimAllowsForWindAndLandsByTheComputersTank) {
  for (int wind : {-10, 0, 10}) {
    Duel d(3);
    d.g().wind = 1;
    d.g().windspeed = wind;
    d.t->each<round>([](round& r) { r.sabit = 1; });  // the round display keeps this wind
    Random rng(1);
    app::ShotPlan plan = app::plan_shot(*d.t, rng);
    d.g().angle = plan.angle;
    d.g().charge = plan.power / 12.0;
    const enemy* foe = d.t->first<enemy>();
    ASSERT_NE(foe, nullptr);
    const double fx = foe->x, fy = foe->y;
    d.tap(kFire);
    ASSERT_TRUE(d.t.step_until([&] { return d.t->exists<explosion_base>(); }, 1200)) << wind;
    const explosion_base* boom = d.t->first<explosion_base>();
    EXPECT_LT(std::hypot(boom->x - fx, boom->y - fy), 40) << "wind " << wind << " at " << boom->x;
  }
}

TEST(Autoplay, PlaysBothPeopleOfAMatchOfTwoEachThroughTheControls) {
  AutoGame a(7, AutoplayMatch{3, 1, 1, false, true}, "");
  std::vector<std::string> screens;
  bool right_changed_weapon = false;
  ASSERT_TRUE(a.run(600000, [&](Game& g) {
    if (screens.empty() || screens.back() != g.screen()) screens.push_back(g.screen());
    if (enemy* e = g.first<enemy>()) right_changed_weapon = right_changed_weapon || e->weapon != "ss";
  }));
  const std::vector<std::string> want = {"title",     "menu",   "room_setup", "room_game", "scores", "store",
                                         "room_game", "scores", "store",      "room_game", "scores", "menu"};
  EXPECT_EQ(screens, want);
  ASSERT_EQ(a.events("match_start").size(), 1u);
  EXPECT_TRUE(has(a.events("match_start")[0], "\"driver2\":\"person\",\"name2\":\"Player 2\""));
  expect_alternating_shots(a.trace);
  EXPECT_TRUE(right_changed_weapon);
  // At each store visit both people shop, the player first.
  int visit = -1;
  std::vector<std::string> buyers[2];
  for (const std::string& l : a.trace) {
    if (has(l, "\"ev\":\"screen\"") && has(l, "\"store\"")) ++visit;
    if (has(l, "\"ev\":\"buy\"") && visit >= 0 && visit < 2)
      buyers[visit].push_back(has(l, "\"account\":\"money2\"") ? "money2" : "money");
  }
  for (const auto& b : buyers) {
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.front(), "money");
    EXPECT_EQ(b.back(), "money2");
  }
}

TEST(Autoplay, ItAimsTheRightHandPersonsShotAtThePlayer) {
  Duel d(3, Opponent::person);
  d.g().turn = 0;  // the right-hand person's turn
  d.t.step();
  Random rng(1);
  app::ShotPlan plan = app::plan_shot(*d.t, rng);
  EXPECT_GT(plan.angle, 90) << "it shoots to the left";
  d.g().person2.angle = plan.angle;
  d.g().person2.charge = plan.power / 12.0;
  const double px = d.me().x, py = d.me().y;
  d.tap(kFire);
  ASSERT_TRUE(d.t.step_until([&] { return d.t->exists<explosion_base>(); }, 1200));
  const explosion_base* boom = d.t->first<explosion_base>();
  EXPECT_LT(std::hypot(boom->x - px, boom->y - py), 40) << "at " << boom->x;
}

TEST(Autoplay, HandsThePausedBattleToThePerson) {
  AutoGame a(5, AutoplayMatch{}, "room_game");
  a.run(100);
  a.device.key(100, Key::Backspace);
  a.run(102);
  ASSERT_TRUE(a.game->exists<pause>());
  const std::size_t shots = a.events("shot").size();
  a.run(400);  // autoplay keeps its hands off the panel
  EXPECT_TRUE(a.game->exists<pause>());
  EXPECT_EQ(a.events("shot").size(), shots);
  a.device.tap(400, 400, 180);  // the person's "Continue"
  a.run(402);
  EXPECT_FALSE(a.game->exists<pause>());
  a.run(2000);
  EXPECT_GT(a.events("shot").size(), shots + 1);  // and the duel goes on
}

}  // namespace
}  // namespace korv::testing
