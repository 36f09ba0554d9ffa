// Starting the game from parsed options: the backends (window or headless), the Game, its
// screens, and the frame loop. Answers the process's exit code.
#pragma once
#include "app/options.h"
#include "runtime/game.h"

namespace korv::app {

int run(const Options& options);

// Without --autoplay, the --rounds, --difficulty and --wind given on the command line
// preset the game's setup screen for a person's matches.
void preset_setup(const Options& options, Game& game);

}  // namespace korv::app
