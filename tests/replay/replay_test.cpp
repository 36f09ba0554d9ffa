// Recorded games play again the same: the input log, the recording file and its checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "app/replay.h"
#include "app/run.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "replay/random_input.h"
#include "runtime/input_log.h"

namespace korv {
namespace {

TEST(InputLog, LinesKeepEveryDetailOfAFrame) {
  InputState a;
  a.x = 0.1 + 0.2;  // not a short decimal
  a.y = -3.0e-7;
  a.pressed = a.released = true;
  a.down[static_cast<int>(Key::Left)] = true;
  a.key_pressed[static_cast<int>(Key::Shift)] = true;
  a.key_released[static_cast<int>(Key::Escape)] = true;
  a.any_key = true;
  a.typed = "é€ 7\n";
  a.backspaces = 3;
  InputState b;
  ASSERT_TRUE(decode_input(encode_input(a), b)) << encode_input(a);
  EXPECT_EQ(b.x, a.x);
  EXPECT_EQ(b.y, a.y);
  EXPECT_TRUE(b.pressed && b.released && !b.held && b.any_key);
  EXPECT_EQ(b.down, a.down);
  EXPECT_EQ(b.key_pressed, a.key_pressed);
  EXPECT_EQ(b.key_released, a.key_released);
  EXPECT_EQ(b.typed, a.typed);
  EXPECT_EQ(b.backspaces, 3);

  for (const char* bad : {"", "1 2 0 0 0 0 0", "0x1p+0 0 16 0 0 0 0 -", "x 0 0 0 0 0 0 -", "0 0 0 0 0 0 -1 -",
                          "0 0 0 0 0 0 0 abc", "0 0 0 0 0 0 0 zz", "0 0 0 1024 0 0 0 -", "0 0 0 0 0 0 0 - extra"})
    EXPECT_FALSE(decode_input(bad, b)) << "'" << bad << "'";
}

// A game on the real screens with `input`, its match log collected line by line.
struct LoggedGame {
  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio{&platform::shared_assets()};
  std::vector<std::string> log;
  std::unique_ptr<Game> game;
  LoggedGame(InputSource& input, std::uint64_t seed, const std::string& screen) {
    game = std::make_unique<Game>(Backends{&platform::shared_assets(), &canvas, &audio, &input}, seed);
    install_screens(*game);
    game->trace().listen([this](const std::string& l) { log.push_back(l); });
    game->start(screen);
  }
  void run(int frames) {
    for (int i = 0; i < frames && !game->finished(); ++i) {
      game->frame();
      game->draw();
    }
  }
};

// Reads back what an InputRecorder wrote.
std::vector<InputFrame> parse_frames(const std::string& text) {
  std::vector<InputFrame> frames;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    InputFrame f;
    auto sp = line.find(' ');
    f.frame = std::stol(line.substr(0, sp));
    EXPECT_TRUE(decode_input(line.substr(sp + 1), f.state)) << line;
    frames.push_back(f);
  }
  return frames;
}

TEST(InputLog, ARestlessPlayersBattlePlaysBackTheSame) {
  // Random touches, drags, keys and typing on the battle screen: shots, turns, the pause
  // menu, perhaps a new screen. The played-back game must log the same, line for line.
  // Such a player soon finds the back key and the pause menu's "Exit": these seeds keep
  // their battle going long enough to say something.
  for (std::uint64_t seed : {5u, 12u}) {
    testing::RandomInput player(seed * 77);
    std::ostringstream recorded;
    InputRecorder recorder(player, recorded);
    LoggedGame first(recorder, seed, "room_game");
    first.run(4000);
    ASSERT_GT(first.log.size(), 5u) << "too quiet a battle to tell anything";

    InputPlayback playback(nullptr, parse_frames(recorded.str()));
    LoggedGame again(playback, seed, "room_game");
    again.run(4000);
    ASSERT_EQ(again.log.size(), first.log.size());
    for (std::size_t i = 0; i < first.log.size(); ++i) ASSERT_EQ(again.log[i], first.log[i]) << "line " << i;
    EXPECT_EQ(again.game->keyboard_string, first.game->keyboard_string);
    EXPECT_EQ(again.game->screen(), first.game->screen());
  }
}

// --- the recording file through the command line ---

// Other builds of the game may run these tests at the same time: each process has its own files.
std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "korv" + std::to_string(getpid()) + "_" + name;
}

int run_cli(std::vector<std::string> words) {
  std::vector<const char*> argv{"korvinelda"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  app::Options o;
  std::string error;
  if (!app::parse_options(static_cast<int>(argv.size()), argv.data(), o, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  return app::run(o);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Recording, ReplaysItsOwnLogAndNoticesADifferentOne) {
  const std::string rec = temp_path("battle.krec"), log1 = temp_path("battle1.log"), log2 = temp_path("battle2.log");
  ASSERT_EQ(run_cli({"--headless", "--seed", "5", "--screen", "room_game", "--frames", "2500", "--record", rec,
                     "--trace", log1}),
            0);
  app::Recording r;
  std::string error;
  ASSERT_TRUE(app::load_recording(rec, r, error)) << error;
  EXPECT_EQ(r.seed, 5u);
  EXPECT_EQ(r.args, std::vector<std::string>{"--screen=room_game"});
  EXPECT_EQ(r.frames, 2500);
  ASSERT_FALSE(r.digests.empty());

  EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--trace", log2}), 0);
  EXPECT_EQ(slurp(log2), slurp(log1));
  EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--frames", "100"}), 0) << "a replay may stop early";

  // A recording whose log says otherwise: the replay fails.
  std::string text = slurp(rec);
  auto t = text.find("\nt ");
  ASSERT_NE(t, std::string::npos);
  auto digit = text.find(' ', t + 3) + 1;
  text[digit] = text[digit] == '0' ? '1' : '0';
  const std::string tampered = temp_path("tampered.krec");
  std::ofstream(tampered) << text;
  EXPECT_EQ(run_cli({"--headless", "--replay", tampered}), 1);

  // The recording plays its own options: none may be given beside it.
  EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--screen", "menu"}), 2);
  EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--seed", "1"}), 2);
}

TEST(Recording, BadFilesSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"", "not a recording"},
      {"korvinelda-recording 2\nseed 1\n", "not a recording"},
      {"korvinelda-recording 1\narg --screen=menu\n", "no seed"},
      {"korvinelda-recording 1\nseed x\n", ":2: a bad seed"},
      {"korvinelda-recording 1\nseed 1\nonline 2\n", "online is 0 or 1"},
      {"korvinelda-recording 1\nseed 1\n5 0 0 0 0 0 0 0 -\n3 0 0 0 0 0 0 0 -\n", ":4: frames out of order"},
      {"korvinelda-recording 1\nseed 1\nhello\n", "not a line of a recording"},
      {"korvinelda-recording 1\nseed 1\nend -4\n", "a bad frame count"},
      {"korvinelda-recording 1\nseed 1\nt x y\n", "a bad log digest"},
  };
  const std::string path = temp_path("bad.krec");
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    app::Recording r;
    std::string error;
    EXPECT_FALSE(app::load_recording(path, r, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  app::Recording r;
  std::string error;
  EXPECT_FALSE(app::load_recording(temp_path("missing.krec"), r, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);

  // Options in the file that are not the game's are refused too.
  std::ofstream(path) << "korvinelda-recording 1\nseed 1\narg --frames=5\n";
  ASSERT_TRUE(app::load_recording(path, r, error));
  app::Options cl, out;
  EXPECT_FALSE(app::replay_options(cl, r, out, error));
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// An autoplay match (its first round, the results, the store and on into the second
// round) recorded once and kept with the tests: this build must play it the same, frame
// for frame. When a change of the rules changes the match on purpose, record it anew
// with scripts/record-match.
TEST(Recording, TheKeptMatchStillPlaysTheSame) {
  EXPECT_EQ(run_cli({"--headless", "--replay", KORV_TEST_DIR "/match.krec"}), 0)
      << "the kept match plays differently now; if the rules changed on purpose, record it anew with scripts/record-match";
}

}  // namespace
}  // namespace korv
