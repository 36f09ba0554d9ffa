// An online match's game, made the same way by everyone who plays it: the two devices, the
// server's replay and the tests. A fresh game from the match's seed, with the options
// net::match_args names, started on its first screen: the three play the same match frame
// for frame.
#pragma once
#include <string>

#include "app/options.h"
#include "net/match_setup.h"
#include "runtime/game.h"

namespace korv::app {

// The options the match runs with (match_args parsed); false, with why, if they do not parse.
bool online_match_options(const net::MatchSetup& setup, Options& out, std::string& error);
// Readies a game made from the match's seed: its screens and the match's setup. Then
// game.start(options.screen).
void prepare_online_match(Game& game, const Options& options);

}  // namespace korv::app
