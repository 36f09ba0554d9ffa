// Recorded games: `--record FILE` keeps the seed, the game's options, whether the device
// was online, every frame's input and a digest of each frame's match log; `--replay FILE`
// plays the game again from it, in the window or headless, and checks frame for frame that
// the log comes out the same.
//
// The input recorded is the device's (touches, keys, typing), taken below autoplay: a
// recorded autoplay match replays by running autoplay again on the same seed and options.
//
// The file is text:
//   korvinelda-recording 1
//   seed 42
//   arg --autoplay            one line per recorded command-line word
//   online 0
//   <frame> <input>           a frame whose input changed (see runtime/input_log.h)
//   t <frame> <digest>        the digest of that frame's match-log lines
//   end <frames>              frames played; missing when the game was cut short
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "runtime/game.h"
#include "runtime/input_log.h"
#include "runtime/services.h"

namespace korv::app {

struct Recording {
  std::uint64_t seed = 0;
  std::vector<std::string> args;
  bool online = false;
  std::vector<InputFrame> input;
  std::vector<std::pair<long, std::uint64_t>> digests;  // frames with log lines, in order
  long frames = -1;                                      // -1: no end line
};

bool load_recording(const std::string& path, Recording& out, std::string& error);

// The options a replay runs with: the recording's seed and game options, the tool options
// (headless, frames, screenshot, trace) of this command line.
bool replay_options(const Options& command_line, const Recording& rec, Options& out, std::string& error);

// Per-frame digests of the match log, as a recording keeps them.
class TraceDigest {
 public:
  void line(const std::string& l);
  // Ends the frame in progress; answers the digests so far.
  const std::vector<std::pair<long, std::uint64_t>>& finish();

 private:
  long frame_ = -1;
  std::uint64_t hash_ = 0;
  std::vector<std::pair<long, std::uint64_t>> done_;
};

// Connectivity fixed for a whole game, so a recording and its replay see the same answer.
class FixedConnectivity final : public Connectivity {
 public:
  explicit FixedConnectivity(bool online) : online_(online) {}
  bool online() const override { return online_; }

 private:
  bool online_;
};

// The record or replay side of one run; does nothing when the run does neither.
class ReplaySession {
 public:
  // `o` are the options the game runs with (for a replay, replay_options' answer).
  ReplaySession(const Options& o, const Recording* replaying);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The input the game should read, in place of the device's.
  InputSource* input(InputSource* device);
  // After the game is made and its services installed: takes over connectivity and listens
  // to the match log.
  void attach(Game& game);
  // After the loop: writes the end of a recording, or checks a replay. Answers false when
  // a replay came out different (`error()` says from which frame).
  bool finish(Game& game);

 private:
  const Options& options_;
  const Recording* replaying_;
  std::string error_;
  std::ofstream file_;
  std::unique_ptr<InputSource> wrapper_;
  std::unique_ptr<FixedConnectivity> connectivity_;
  TraceDigest digest_;
};

}  // namespace korv::app
