#include "net/match_setup.h"

namespace korv::net {

namespace {
constexpr const char* kColourWords[kTankColours] = {"navy", "yellow", "red", "green", "white"};
}  // namespace

const char* colour_word(int index) { return index >= 0 && index < kTankColours ? kColourWords[index] : kColourWords[0]; }

MatchSetup setup_of(const Start& start) { return {start.rounds, start.wind, start.left, start.right}; }

std::vector<std::string> match_args(const MatchSetup& s) {
  return {"--screen=room_game",
          "--online-match",
          "--opponent=person",
          "--rounds=" + std::to_string(s.rounds),
          "--wind=" + std::to_string(s.wind ? 1 : 0),
          "--name=" + s.left.name,
          "--colour=" + std::string(colour_word(s.left.colour)),
          "--name2=" + s.right.name,
          "--colour2=" + std::string(colour_word(s.right.colour))};
}

}  // namespace korv::net
