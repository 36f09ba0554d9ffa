// The command line: a table of options, each with its help line and what it sets.
// To add an option, add its field to Options and its row to the table in options.cpp.
#pragma once
#include <cstdint>
#include <functional>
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
  bool help = false;
  bool version = false;
};

struct OptionSpec {
  const char* name;  // "--seed"
  const char* arg;   // the value's name in the help ("N"), or nullptr for a flag
  const char* help;
  // Stores the value (empty for a flag); answers an error message, or "" when it took it.
  std::function<std::string(Options&, const std::string&)> set;
};

const std::vector<OptionSpec>& option_table();

// Fills `out` from argv. On a bad command line returns false with `error` saying why.
bool parse_options(int argc, const char* const* argv, Options& out, std::string& error);
std::string usage();

}  // namespace korv::app
