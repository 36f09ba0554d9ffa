// The soak's common parts: a headless game on the real screens with its match log kept
// frame by frame, a reader for the log's fields, and the bounds every soak frame must keep.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/game.h"

namespace korv::soak {

// Live instances a frame may hold: the busiest weapon scenes stay far below this, and a
// screen that leaves its objects behind on every visit passes it within a few visits.
inline constexpr int kMaxInstances = 3000;
// Persistent instances (settings, sound, the match and the computer's stock, ...): these
// outlive screens, so a screen that makes one each visit is a leak.
inline constexpr int kMaxPersistent = 12;

// The value of `key` in a match-log line: a number's text or a string's contents; empty
// when the line has no such key.
std::string field(const std::string& line, const std::string& key);
double number(const std::string& line, const std::string& key);
bool is_event(const std::string& line, const std::string& ev);

// The soak's frame budget, scaled by KORV_SOAK_SCALE (a factor, 1 by default) so that a
// long soak on a desktop needs no rebuild.
double scale();
// Added to every seed the soak plays, from KORV_SOAK_SEED (0 by default): a long soak on a
// desktop can try seeds CI never does.
std::uint64_t seed_offset();

// Runs job(0) .. job(n - 1) on a few threads (each job its own game: nothing is shared),
// so that the soak takes the machine's cores rather than one.
void run_jobs(int n, const std::function<void(int)>& job);

// A game on headless backends with every screen, whose input is `input`.
struct SoakGame {
  SoakGame(InputSource& input, std::uint64_t seed, const std::string& screen);
  ~SoakGame();

  // One update and one drawing pass; answers the log lines this frame wrote.
  const std::vector<std::string>& frame();
  // Empty when the frame kept the bounds, else what went wrong.
  std::string check_bounds() const;

  Game& operator*() { return *game; }
  Game* operator->() { return game.get(); }

  struct Backends;
  std::unique_ptr<Backends> backends;
  std::unique_ptr<Game> game;
  std::vector<std::string> lines;  // the log of the frame in progress

 private:
  std::vector<std::string> done_;  // the last frame's log
};

}  // namespace korv::soak
