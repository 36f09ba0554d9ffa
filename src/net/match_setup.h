// What an online match is, for everyone who plays it again: the two devices and the
// server's replay. Each runs a fresh game from the match's seed with the command-line
// options match_args names, started on its first screen, so that the three play the same
// match frame for frame.
#pragma once
#include <string>
#include <vector>

#include "net/protocol.h"

namespace korv::net {

struct MatchSetup {
  int rounds = 3;
  int wind = 0;
  Player left, right;  // the room's creator, the one who joined
};

MatchSetup setup_of(const Start& start);

// The tank colours by index (the setup's order), as the game's options name them.
const char* colour_word(int index);  // "navy", ... "white"; "navy" out of range

// Two players of one name or one colour are told apart: the right one's gives way ("Player
// 2", the colour two further on), the same everywhere the match is played.
MatchSetup told_apart(MatchSetup setup);

// The game's options for the match: the battle opened straight away, played by two people
// apart (--online-match), with the room's rounds, wind, names and colours (told apart).
std::vector<std::string> match_args(const MatchSetup& setup);

}  // namespace korv::net
