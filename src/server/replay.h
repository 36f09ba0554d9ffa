// The server's own account of a finished match: it plays the match again headless, with
// the game's own code, from the seed, the setup and the input log it kept, and reads the
// result off the match log. No device's word about the result counts.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/match_setup.h"
#include "net/protocol.h"
#include "runtime/input_log.h"

namespace korv::server {

struct ReplayJob {
  std::uint64_t seed = 0;
  net::MatchSetup setup;               // the room's rounds and wind, its two players
  std::vector<net::Frames> batches;  // the input log, in order from frame 0
  std::uint32_t last_frame = 0;      // replay frames 0 .. last_frame
  // The last digest both devices agreed on (frame 0: none): the replay's own digest of
  // that frame must be the same.
  std::pair<std::uint32_t, std::uint64_t> agreed{0, 0};
};

struct ReplayOutcome {
  std::string error;         // the replay could not run ("" when it did)
  bool match_ended = false;  // the match reached its end within the frames replayed
  std::uint32_t frames = 0;
  int rounds = 0, left_rounds = 0, right_rounds = 0;
  long left_money = 0, right_money = 0;
  bool digest_checked = false, digest_agrees = false;
  int winner() const { return left_rounds > right_rounds ? 1 : right_rounds > left_rounds ? 2 : 0; }
};

// The game's command-line options an online match with this setup plays with; the devices
// start their match the same way (a fresh game from the seed, these options, one frame and
// one drawing pass per match frame). One definition serves the devices and the server.
using net::match_args;

// The log's batches as a recording's input frames.
std::vector<InputFrame> input_frames(const std::vector<net::Frames>& batches);

ReplayOutcome replay_match(const ReplayJob& job);
// Builds what every replay shares (the game's art), so the first one runs at full speed.
void warm_up_replays();

}  // namespace korv::server
