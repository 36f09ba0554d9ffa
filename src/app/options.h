// The command line: a table of options, each with its help line and what it sets.
// To add an option, add its field to Options and its row to the table in options.cpp.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korv::app {

struct Options {
  std::optional<std::uint64_t> seed;  // none: a fresh seed every run
  bool headless = false;
  long frames = -1;  // -1: until the game ends
  std::string screenshot;
  std::string screen;  // empty: the first screen
  std::string trace;
  std::string record;  // write the seed, the options and every frame's input here
  std::string replay;  // play a recording again
  long simulate = 0;   // play this many autoplay matches headless and sum them up
  long jobs = 0;       // on this many threads (0: not given, one)
  bool autoplay = false;  // the computer plays the player's side too
  int rounds = 3;         // the match autoplay sets up
  int difficulty = 1;
  int wind = 0;
  std::string opponent = "computer";  // who plays the right tank: "computer" or "person"
  std::string autoplay_buy = "varied";  // autoplay's store rule
  bool stats = false;  // the window's frames, a line a second
  int icon = 0;           // > 0: write the game's icon this many pixels square to `screenshot`
  bool no_save = false;
  bool continue_match = false;  // the window starts by continuing the interrupted match, if there is one
  // The people of a match opened straight away, and this device's in an online room: names
  // and colours ("navy" ... "white"); empty when not given.
  std::string name, colour, name2, colour2;
  bool online_match = false;  // the match is an online duel's: two people, each on a device of their own
  // Online play from the command line: the server, and making or joining a room on it.
  std::string server;        // ws://HOST:PORT; empty: the one remembered (the page's own in a browser)
  bool host_room = false;
  std::string join;          // the code of the room to join
  double speed = 1;          // an online match plays at most this many times faster than real time
  bool help = false;
  bool version = false;
  // The game's own options as they were given ("--screen=menu"), for a recording: every
  // option but the seed (recorded as the value used) and the tool options.
  std::vector<std::string> recorded_args;
};

struct OptionSpec {
  const char* name;  // "--seed"
  const char* arg;   // the value's name in the help ("N"), or nullptr for a flag
  const char* help;
  // Stores the value (empty for a flag); answers an error message, or "" when it took it.
  // A plain function: the table is copied from its list once at start-up, and a browser
  // compiles every function it runs on its first call, std::function's copying included.
  std::string (*set)(Options&, const std::string&);
  // Changes how the game plays (kept in a recording); false for the tool options.
  bool recorded = true;
};

const std::vector<OptionSpec>& option_table();

// Fills `out` from argv. On a bad command line returns false with `error` saying why.
bool parse_options(int argc, const char* const* argv, Options& out, std::string& error);
std::string usage();

}  // namespace korv::app
