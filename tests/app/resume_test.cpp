// An interrupted match continues: the match kept as it runs, a game cut off in the middle of
// a battle taken up again where it stood and playing on exactly as the uninterrupted game
// did, the kept match gone once the match is left, and a kept match that cannot be
// continued set aside with one line and a fresh start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <sstream>

#include "app/replay.h"
#include "app/resume.h"
#include "frontend/continue_match.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "support/cli.h"
#include "support/env.h"
#include "support/process.h"

namespace korv::testing {
namespace {

// A player who taps through the title, the menu and the setup into a battle, fires a shot
// every seven seconds and turns the barrel now and then; every tap at a fixed frame.
void play_a_match(ScriptedInput& in) {
  in.tap(5, 700, 60);     // the title
  in.tap(120, 400, 197);  // "Single Player"
  in.tap(200, 497, 411);  // accept
  for (long f = 500; f < 5000; f += 420) {
    in.tap(f, 760, 445);  // fire
    in.tap(f + 200, 316, 453);  // the angle a degree up
    in.tap(f + 201, 316, 453);
  }
}

// A game on the headless backends as a player's window makes it: its match kept in `kept`.
struct Played {
  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio{&platform::shared_assets()};
  ScriptedInput script;
  std::string trace_path;
  OutputFile trace{"the trace"};  // the match log
  std::unique_ptr<app::MatchKeeper> keeper;
  std::unique_ptr<app::ReplaySession> session;
  std::unique_ptr<Game> game;
  app::Options options;

  // A fresh game on `seed`, or, with `resumed`, the kept match taken up at `at`.
  Played(const std::string& name, platform::KeptText& kept, std::uint64_t seed, const app::Recording* resumed = nullptr,
         long at = 0)
      : trace_path(fresh_path(name + ".jsonl")) {
    play_a_match(script);
    keeper = std::make_unique<app::MatchKeeper>(kept);
    if (resumed) {
      std::string error;
      EXPECT_TRUE(app::resume_options(*resumed, options, error)) << error;
    } else {
      options.seed = seed;
    }
    session = std::make_unique<app::ReplaySession>(options, resumed);
    session->keep_match(keeper.get());
    if (resumed) {
      keeper->hold(true);
      session->resume_at(at, [this] { keeper->hold(false); }, [](const std::string& why) { ADD_FAILURE() << why; });
    }
    game = std::make_unique<Game>(
        Backends{&platform::shared_assets(), &canvas, &audio, session->input(&script)}, *options.seed);
    install_screens(*game);
    keeper->watch(*game);
    session->attach(*game, nullptr);
    EXPECT_TRUE(trace.open(trace_path) && trace.start()) << trace.error();
    game->trace().attach(&trace);
    game->start();
  }
  std::vector<std::string> log() const {
    std::vector<std::string> v;
    std::istringstream in(slurp(trace_path));
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  void run_to(long frame) {
    while (game->frame_count() < frame && !game->finished()) {
      game->frame();
      game->draw();
    }
  }
};

struct StateDir {
  std::string dir = fresh_path("state");
  ScopedEnv env;
  std::unique_ptr<platform::KeptText> kept;
  StateDir() {
    env.set("XDG_STATE_HOME", dir);
    env.set("XDG_CONFIG_HOME", dir + "/config");
    std::string problem;
    kept = platform::KeptText::open(platform::UserDir::State, "match", app::kLongestKeptMatch, problem);
  }
  std::string match() const { return dir + "/korvinelda/match"; }
  bool has_match() const {
    struct stat st {};
    return stat(match().c_str(), &st) == 0;
  }
};

TEST(Resume, AMatchCutOffMidBattleTakesUpWhereItStoodAndPlaysOnTheSame) {
  StateDir state;
  // The uninterrupted game, its log as the recording checks it.
  auto uninterrupted = [&] {
    StateDir other;
    Played p("uninterrupted", *other.kept, 11);
    p.run_to(4000);
    return p.log();
  }();
  ASSERT_GT(std::count_if(uninterrupted.begin(), uninterrupted.end(),
                          [](const std::string& l) { return l.find("\"shot\"") != std::string::npos; }),
            6);

  // The same game cut off at frame 2100, in the middle of its battle: the kept match is
  // what the game had written by then, and nothing more (no end, no last words).
  {
    Played cut("cut", *state.kept, 11);
    cut.run_to(1000);
    ASSERT_EQ(cut.game->screen(), "room_game");
    ASSERT_TRUE(state.has_match()) << "a match that runs is kept";
    cut.run_to(2100);
  }
  app::KeptMatch found = app::find_kept_match(*state.kept);
  ASSERT_TRUE(found.recording);
  EXPECT_FALSE(found.recording->complete);
  EXPECT_GT(found.at, 2100 - app::kMaxFramesBetweenMarks);
  EXPECT_LE(found.at, 2100);

  // Taken up: caught up to where it stood, then the player's taps from there on, as before.
  Played resumed("resumed", *state.kept, 0, &*found.recording, found.at);
  resumed.run_to(4000);
  EXPECT_FALSE(resumed.session->diverged());
  const std::vector<std::string> log = resumed.log();
  ASSERT_EQ(log.size(), uninterrupted.size());
  for (std::size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i], uninterrupted[i]) << "line " << i;
  // And it played on after it was handed back: shots of its own.
  const std::string after = "{\"f\":" + std::to_string(found.at);
  EXPECT_GE(std::count_if(log.begin(), log.end(),
                          [&](const std::string& l) { return l > after && l.find("\"shot\"") != std::string::npos; }),
            4);
}

TEST(Resume, LeavingTheMatchPutsItAway) {
  StateDir state;
  Played p("left", *state.kept, 5);
  p.run_to(900);
  ASSERT_TRUE(state.has_match());
  p.script.tap(p.game->frame_count(), 700, 440);       // "Menu"
  p.script.tap(p.game->frame_count() + 30, 400, 240);  // "New Game"
  p.run_to(p.game->frame_count() + 90);
  ASSERT_EQ(p.game->screen(), "menu");
  EXPECT_FALSE(state.has_match());
  EXPECT_FALSE(app::find_kept_match(*state.kept).recording);
}

// The game itself, killed outright in the middle of a battle in its window, then started
// with --continue: it catches up and plays on, its log the log of a game never stopped.
TEST(Resume, AGameKilledInItsWindowContinuesAtTheNextStart) {
  StateDir state;
  const std::string killed_log = fresh_path("killed.jsonl");
  {
    Process game(KORV_GAME, {"--screen", "room_game", "--seed", "3", "--trace", killed_log});
    ASSERT_GT(game.pid, 0);
    // Marks come at least every three seconds of play: wait for one past frame 400.
    auto marked = [&] {
      const std::string text = slurp(state.match());
      const auto at = text.rfind("\nupto ");
      return at == std::string::npos ? 0L : std::atol(text.c_str() + at + 6);
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (marked() < 400 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(game.pid, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(game.wait()));
  }
  app::KeptMatch found = app::find_kept_match(*state.kept);
  ASSERT_TRUE(found.recording) << slurp(state.match());
  ASSERT_GE(found.at, 400);
  ASSERT_LT(found.at, 800);

  // Two seconds past where it stood, against the same game played headless without a stop.
  const std::string frames = std::to_string(found.at + 120);
  const std::string resumed_log = fresh_path("resumed.jsonl"), plain_log = fresh_path("plain.jsonl");
  EXPECT_EQ(run_cli({"--continue", "--frames", frames, "--trace", resumed_log}), 0);
  EXPECT_EQ(run_cli({"--headless", "--screen", "room_game", "--seed", "3", "--frames", frames, "--trace", plain_log}), 0);
  EXPECT_NE(slurp(plain_log).find("room_game"), std::string::npos);
  EXPECT_EQ(slurp(resumed_log), slurp(plain_log));
  EXPECT_EQ(slurp(killed_log).substr(0, 40), slurp(plain_log).substr(0, 40));
  // Closed while its battle went on, it is kept still, now up to its end.
  found = app::find_kept_match(*state.kept);
  ASSERT_TRUE(found.recording);
  EXPECT_TRUE(found.recording->complete);
  EXPECT_EQ(std::to_string(found.recording->frames), frames);
}

// A kept match that cannot be continued: set aside as match.bad with one line, and the game
// starts afresh.
TEST(Resume, AKeptMatchThatCannotContinueIsSetAside) {
  // A good one to spoil.
  std::string good;
  {
    StateDir state;
    Played p("good", *state.kept, 9);
    p.run_to(1500);
    good = slurp(state.match());
  }
  ASSERT_NE(good.find("upto "), std::string::npos);
  std::string other_rules = good, other_log = good;
  other_rules.replace(other_rules.find("rules "), other_rules.find('\n', other_rules.find("rules ")) - other_rules.find("rules "),
                      "rules 999");
  // A digest early on says the log went otherwise.
  const auto digest = other_log.find("\nt 5 ");
  ASSERT_NE(digest, std::string::npos);
  char& digit = other_log[other_log.find(' ', digest + 3) + 1];
  digit = digit == '0' ? '1' : '0';
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"korvinelda-recording 3\nrul", "cut short"},
      {"\x7f" "ELF\x02\x01 garbage", "not a recording"},
      {other_rules, "version 999"},
      {other_log, "came out differently"},
  };
  for (const Case& c : cases) {
    StateDir state;
    ASSERT_EQ(std::system(("mkdir -p '" + state.dir + "/korvinelda'").c_str()), 0);
    spill(state.match(), c.text);
    std::string said;
    EXPECT_EQ(run_cli({"--continue", "--frames", "130"}, said), 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be continued"), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_FALSE(state.has_match());
    EXPECT_EQ(slurp(state.dir + "/korvinelda/match.bad"), c.text) << "set aside as it was";
  }
}

}  // namespace
}  // namespace korv::testing
