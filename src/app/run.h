// Starting the game from parsed options: the backends (window or headless), the Game, its
// screens, and the frame loop. Answers the process's exit code.
#pragma once
#include "app/options.h"

namespace korv::app {

int run(const Options& options);

}  // namespace korv::app
