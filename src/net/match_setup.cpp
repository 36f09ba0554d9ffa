/*
 * Turns a Start message into the command-line options of its match, making the two players' names
 * and colours distinct on the way, by fixed rules that give equal setups equal options.
 */
#include "net/match_setup.h"

namespace korv::net {

namespace {
// Needs one word per colour: raising kTankColours without adding a word would leave a null pointer
// for colour_word() to return.
constexpr const char* kColourWords[kTankColours] = {"navy", "yellow", "red", "green", "white"};
}  // namespace

const char* colour_word(int index) { return index >= 0 && index < kTankColours ? kColourWords[index] : kColourWords[0]; }

MatchSetup setup_of(const Start& start) { return {start.rounds, start.wind, start.left, start.right}; }

MatchSetup told_apart(MatchSetup s) {
  if (s.right.name == s.left.name) s.right.name = s.left.name == "Player 2" ? "Player 1" : "Player 2";
  // Two steps round five colours never end on the same one: a left 4 gives the right (4 + 2) % 5 =
  // 1.
  if (s.right.colour == s.left.colour) s.right.colour = static_cast<std::uint8_t>((s.left.colour + 2) % kTankColours);
  return s;
}

std::vector<std::string> match_args(const MatchSetup& setup) {
  const MatchSetup s = told_apart(setup);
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
