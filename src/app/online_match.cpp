/*
 * Turns a match setup into options by way of the command-line parser, then gives a game its
 * screens and that setup.
 */
#include "app/online_match.h"

#include <vector>

#include "app/run.h"
#include "frontend/screens.h"

namespace korv::app {

bool online_match_options(const net::MatchSetup& setup, Options& out, std::string& error) {
  const std::vector<std::string> args = net::match_args(setup);
  // parse_options starts at argv[1], so a program name fills slot 0.
  std::vector<const char*> argv{"korvinelda"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  out = Options{};
  return parse_options(static_cast<int>(argv.size()), argv.data(), out, error);
}

void prepare_online_match(Game& game, const Options& options) {
  install_screens(game);
  preset_setup(options, game);
}

}  // namespace korv::app
