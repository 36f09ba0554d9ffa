// Recorded games play again the same: the input log, the recording file and its checks.
#include <gtest/gtest.h>

#include <sstream>

#include "app/recording.h"
#include "app/replay.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "support/cli.h"
#include "replay/random_input.h"
#include "runtime/input_log.h"
#include "runtime/output_file.h"
#include "runtime/rules_version.h"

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
    std::string recorded;
    InputRecorder recorder(player, [&](long frame, const std::string& line) {
      if (!line.empty()) recorded += std::to_string(frame) + " " + line + "\n";
    });
    LoggedGame first(recorder, seed, "room_game");
    first.run(4000);
    ASSERT_GT(first.log.size(), 5u) << "too quiet a battle to tell anything";

    InputPlayback playback(nullptr, parse_frames(recorded));
    LoggedGame again(playback, seed, "room_game");
    again.run(4000);
    ASSERT_EQ(again.log.size(), first.log.size());
    for (std::size_t i = 0; i < first.log.size(); ++i) ASSERT_EQ(again.log[i], first.log[i]) << "line " << i;
    EXPECT_EQ(again.game->keyboard_string, first.game->keyboard_string);
    EXPECT_EQ(again.game->screen(), first.game->screen());
  }
}

// --- the recording file through the command line ---

using testing::run_cli;
using testing::slurp;
using testing::spill;
using testing::temp_path;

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

// The page hands its recording over in the middle of a match (the pause menu's save): what
// it has so far, with a restless player's input, replays to the frame where it was taken,
// ends there whole, and the file it is writing is not touched.
TEST(Recording, SoFarReplaysToWhereItWasTaken) {
  const std::string rec = temp_path("live.krec"), snap = temp_path("so_far.krec");
  app::Options o;
  o.seed = 5;
  o.screen = "room_game";
  o.record = rec;
  o.recorded_args = {"--screen=room_game"};
  app::ReplaySession session(o, nullptr);
  testing::RandomInput player(5 * 77);
  OutputFile file("the recording");
  ASSERT_TRUE(file.open(rec) && file.start());
  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio{&platform::shared_assets()};
  Game game(Backends{&platform::shared_assets(), &canvas, &audio, session.input(&player)}, 5);
  install_screens(game);
  session.attach(game, &file);
  game.start("room_game");
  auto play = [&](int frames) {
    for (int i = 0; i < frames && !game.finished(); ++i) {
      game.frame();
      game.draw();
    }
  };
  play(1500);
  ASSERT_FALSE(game.finished());
  const std::string written = slurp(rec);
  spill(snap, session.recording_so_far(game));
  EXPECT_EQ(slurp(rec), written);
  play(300);  // the game goes on; what was handed over stays as it was

  app::Recording r;
  std::string error;
  ASSERT_TRUE(app::load_recording(snap, r, error)) << error;
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.frames, 1501);
  EXPECT_FALSE(r.input.empty());
  EXPECT_FALSE(r.digests.empty());
  EXPECT_EQ(run_cli({"--headless", "--replay", snap}), 0);
  EXPECT_EQ(app::ReplaySession(app::Options{}, nullptr).recording_so_far(game), "") << "not recording: nothing";
}

TEST(Recording, BadFilesSayWhereAndWhatIsWrong) {
  const std::string rules = "rules " + std::to_string(kRulesVersion) + "\n";
  const std::string head = "korvinelda-recording 2\n" + rules + "seed 1\nonline 0\n";
  const std::string in = " 0 0 0 0 0 0 0 -\n";  // an input line without its frame
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"", "not a recording"},
      {"hello\n", "not a recording"},
      {"korvinelda-recording 1\nseed 1\nonline 0\nend 5\n", "does not read (korvinelda-recording 1"},
      {"korvinelda-recording 2\nrules 999\nseed 1\n", "rules version 999, and this build plays version " + std::to_string(kRulesVersion)},
      {"korvinelda-recording 2\nrules x\n", ":2: a bad rules version"},
      {"korvinelda-recording 2\n" + rules + "online 0\n", ":3: 'seed' was expected"},
      {"korvinelda-recording 2\n" + rules + "seed 18446744073709551616\n", ":3: the seed is not"},
      {"korvinelda-recording 2\n" + rules + "seed -1\n", ":3: the seed is not"},
      {"korvinelda-recording 2\n" + rules + "seed 5 x\n", ":3: the seed is not"},
      {"korvinelda-recording 2\n" + rules + "seed 5\narg --autoplay\nonline 2\n", ":5: online is 0 or 1"},
      {"korvinelda-recording 2\n" + rules + "seed 5\n5" + in, ":4: 'arg' or 'online'"},
      {"korvinelda-recording 2\n" + rules + "seed 5\narg --autoplay", ":4: the recording's head is cut short"},
      {head + "t 0 0123456789abcdeg\n", ":5: a bad log digest"},
      {head + "t 0 12345\n", ":5: a bad log digest"},
      {head + "t 0 0123456789abcdef extra\n", ":5: a bad log digest"},
      {head + "t 3 0123456789abcdef\nt 3 0123456789abcdef\n", ":6: digests out of order"},
      {head + "5" + in + "3" + in, ":6: frames out of order"},
      {head + "upto 10\n5" + in, ":6: frames out of order"},
      {head + "hello\n", ":5: not a line of a recording"},
      {head + "\n", ":5: not a line of a recording"},
      {head + "upto 5 x\n", ":5: a bad mark"},
      {head + "upto 5\nupto 5\n", ":6: a mark out of order"},
      {head + "upto 601\n", ":5: a mark too far"},
      {head + "7" + in + "upto 7\n", ":6: a mark out of order"},
      {head + "end 5 x\n", ":5: a bad frame count"},
      {head + "end -4\n", ":5: a bad frame count"},
      {head + "end 5\nupto 6\n", ":6: a line after the end"},
  };
  const std::string path = temp_path("bad.krec");
  for (const Case& c : cases) {
    spill(path, c.text);
    app::Recording r;
    std::string error;
    EXPECT_FALSE(app::load_recording(path, r, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\nsays: " << error;
  }
  // Refused on the command line with exit 2.
  EXPECT_EQ(run_cli({"--headless", "--replay", path}), 2);
  app::Recording r;
  std::string error;
  EXPECT_FALSE(app::load_recording(temp_path("missing.krec"), r, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);

  // Options in the file that are not the game's are refused too.
  spill(path, head.substr(0, head.size() - 9) + "arg --frames=5\nonline 0\nend 0\n");
  ASSERT_TRUE(app::load_recording(path, r, error)) << error;
  app::Options cl, out;
  EXPECT_FALSE(app::replay_options(cl, r, out, error));
}

// What a game killed or cut off leaves: the replay plays what the file holds, checks it, and
// says the file is not whole (exit 3) instead of passing it or playing on for ever.
TEST(Recording, ACutRecordingReplaysWhatItHoldsAndSaysSo) {
  const std::string rec = temp_path("cut.krec");
  ASSERT_EQ(run_cli({"--headless", "--seed", "3", "--autoplay", "--screen", "room_game", "--frames", "2500", "--record",
                     rec}),
            0);
  const std::string whole = slurp(rec);
  const std::string end = "end 2500\n";
  ASSERT_EQ(whole.substr(whole.size() - end.size()), end);
  const std::string body = whole.substr(0, whole.size() - end.size());
  // The last mark before `pos`, in frames.
  auto mark_before = [&](std::size_t pos) {
    std::size_t at = whole.rfind("\nupto ", pos);
    return at == std::string::npos ? 0L : std::stol(whole.substr(at + 6));
  };
  // Halfway through the file, a digest line cut in two.
  const std::size_t digest = whole.find("\nt ", whole.size() / 2) + 1;
  std::string flipped = body;
  std::size_t hex = whole.rfind("\nt ", whole.rfind("\nupto ")) + 1;
  hex = whole.find(' ', hex + 2) + 1;
  flipped[hex] = flipped[hex] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string text;
    long holds;  // frames
    const char* says;
    int code;
  };
  const Case cases[] = {
      {"no end line", body, mark_before(body.size()), "has no end line", 3},
      {"cut inside its digests", whole.substr(0, digest + 5), mark_before(digest), "is cut short at line", 3},
      {"an end past its frames", body + "end 99999999999999999999\n", mark_before(body.size()), "past the frames it holds", 3},
      {"its end line cut", body + "end 25", mark_before(body.size()), "is cut short at line", 3},
      {"a wrong digest before its cut", flipped, mark_before(body.size()), "differs", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spill(rec, c.text);
    app::Recording r;
    std::string error, said;
    ASSERT_TRUE(app::load_recording(rec, r, error)) << error;
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.frames, c.holds);
    EXPECT_GT(r.frames, 1000);
    EXPECT_EQ(run_cli({"--headless", "--replay", rec}, said), c.code);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (c.code == 3) {
      EXPECT_NE(said.find("the " + std::to_string(c.holds) + " frames it holds replay the same"), std::string::npos)
          << said;
    }
  }
  // Asked for no more than it holds, a replay of a cut recording passes.
  spill(rec, body);
  EXPECT_EQ(run_cli({"--headless", "--replay", rec, "--frames", "500"}), 0);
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
