// A gamepad's play is recorded and replayed like a finger's: the pad's part of an input
// line, lines from before pads, and a battle played on the pad that plays back the same.
#include <gtest/gtest.h>

#include <sstream>

#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "runtime/input_log.h"
#include "runtime/random.h"
#include "support/random_pad.h"

namespace korv {
namespace {

TEST(PadLog, ThePadsPartOfALineBothWaysAndLinesWithoutIt) {
  InputState a;
  a.pad[static_cast<int>(Pad::A)] = a.pad_pressed[static_cast<int>(Pad::A)] = true;
  a.pad_released[static_cast<int>(Pad::Right)] = true;
  a.pad[static_cast<int>(Pad::RightTrigger)] = true;
  a.stick_x = -32768;
  a.stick_y = 32767;
  InputState b;
  ASSERT_TRUE(decode_input(encode_input(a), b)) << encode_input(a);
  EXPECT_EQ(b.pad, a.pad);
  EXPECT_EQ(b.pad_pressed, a.pad_pressed);
  EXPECT_EQ(b.pad_released, a.pad_released);
  EXPECT_EQ(b.stick_x, -32768);
  EXPECT_EQ(b.stick_y, 32767);

  // An untouched pad writes nothing, and a line without the pad's part leaves it untouched.
  InputState plain;
  EXPECT_EQ(encode_input(plain).find(" p "), std::string::npos);
  ASSERT_TRUE(decode_input("0x1p+3 0x1p+2 1 0 0 0 0 -", b));
  EXPECT_EQ(b.pad, InputState().pad);
  EXPECT_EQ(b.stick_x, 0);
  EXPECT_TRUE(b.pressed);

  for (const char* bad : {"0 0 0 0 0 0 0 - p", "0 0 0 0 0 0 0 - p 1 1 0 0", "0 0 0 0 0 0 0 - q 1 1 0 0 0",
                          "0 0 0 0 0 0 0 - p 16384 0 0 0 0", "0 0 0 0 0 0 0 - p 0 0 0 32768 0",
                          "0 0 0 0 0 0 0 - p 0 0 0 0 -32769", "0 0 0 0 0 0 0 - p 0 0 0 0 0 extra",
                          "0 0 0 0 0 0 0 - p 0 0 0 x 0"})
    EXPECT_FALSE(decode_input(bad, b)) << "'" << bad << "'";
}

// A restless player on the pad alone: buttons pressed and held at random, the stick pushed
// about, nothing touched.
class RandomPad final : public InputSource {
 public:
  explicit RandomPad(std::uint64_t seed) : rng_(seed) {}
  void poll(InputState& s, long) override {
    s.new_frame();
    testing::random_pad(rng_, s, 0.01, 0.15, 0.02);
  }

 private:
  Random rng_;
};

std::vector<std::string> play(InputSource& input, std::uint64_t seed, long frames) {
  NullBackend backend;
  Canvas canvas(backend);
  RecordingAudio audio(&platform::shared_assets());
  Game game(Backends{&platform::shared_assets(), &canvas, &audio, &input}, seed);
  install_screens(game);
  std::vector<std::string> log;
  game.trace().listen([&](const std::string& l) { log.push_back(l); });
  game.start("room_game");
  for (long i = 0; i < frames && !game.finished(); ++i) {
    game.frame();
    game.draw();
  }
  return log;
}

TEST(PadLog, ABattlePlayedOnThePadPlaysBackTheSame) {
  RandomPad player(15);  // a walk that finds its way back into battle from the menus
  std::string recorded;
  InputRecorder recorder(player, [&](long frame, const std::string& line) {
    if (!line.empty()) recorded += std::to_string(frame) + " " + line + "\n";
  });
  const std::vector<std::string> first = play(recorder, 8, 4000);
  ASSERT_GT(std::count_if(first.begin(), first.end(), [](const std::string& l) { return l.find("\"shot\"") != std::string::npos; }),
            2)
      << "the pad fired a few shots";

  std::vector<InputFrame> frames;
  std::istringstream in(recorded);
  for (std::string line; std::getline(in, line);) {
    InputFrame f;
    const auto sp = line.find(' ');
    f.frame = std::stol(line.substr(0, sp));
    ASSERT_TRUE(decode_input(line.substr(sp + 1), f.state)) << line;
    frames.push_back(f);
  }
  InputPlayback playback(nullptr, frames);
  EXPECT_EQ(play(playback, 8, 4000), first);
}

}  // namespace
}  // namespace korv
