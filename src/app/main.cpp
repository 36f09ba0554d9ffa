// korvinelda: parses the command line and starts the game.
#include <SDL2/SDL_main.h>

#include <cstdio>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char* argv[]) {
  korv::app::Options options;
  std::string error;
  if (!korv::app::parse_options(argc, argv, options, error)) {
    std::fprintf(stderr, "korvinelda: %s\nTry 'korvinelda --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(korv::app::usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("korvinelda " KORV_VERSION);
    return 0;
  }
#ifdef KORV_HEADLESS_ONLY
  // The build for Node has no window to open, and no threads to share matches out on.
  if (!options.headless && options.simulate == 0) {
    std::fputs("korvinelda: this build has no window; run it with --headless\n", stderr);
    return 1;
  }
  if (options.jobs > 1) {
    std::fputs("korvinelda: this build plays on one thread; --jobs is 1\n", stderr);
    options.jobs = 1;
  }
#endif
  return korv::app::run(options);
}
