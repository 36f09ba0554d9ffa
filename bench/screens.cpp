// Every screen as the window draws it: update, the drawing pass, and only what changed
// drawn again into an 800 x 480 picture laid out as the window's surface. CPU time of
// this thread per frame (median, mean and worst) and what it comes to per second at 60 Hz,
// so the figures say little about the machine's load. The real window's figures, beside
// other games, are bench/window.sh's.
//   bench_screens [SECONDS [SCREEN]]   each screen (or only SCREEN, by its name or title) for
//                                      SECONDS of game time (default 10)
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no bench_screens 2 menu)
// only the measured frames are counted: instructions a frame, repeatable on a busy machine.
// KORV_PACED=1 sleeps a frame's time between frames, as the window does; KORV_COLD=1 runs
// over 32 MB of memory between frames instead, out of the counted time, so each frame
// finds its data gone from the caches as a window woken 60 times a second on a busy
// machine does (under callgrind with --cache-sim=yes: the misses a frame, and whose).
#include <SDL2/SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "frontend/screens.h"
#include "platform/sdl_render.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KORV_COUNT_FROM_HERE CALLGRIND_START_INSTRUMENTATION
#define KORV_COUNT_NO_MORE CALLGRIND_STOP_INSTRUMENTATION
#else
#define KORV_COUNT_FROM_HERE
#define KORV_COUNT_NO_MORE
#endif

namespace {

using namespace korv;

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Run {
  std::string title, screen;
  bool autoplay = false;
};

void measure(const Run& r, int frames) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  auto backend = std::make_unique<platform::SdlRenderBackend>(picture);
  backend->set_partial(true);
  Canvas canvas(*backend);
  RecordingAudio audio(&platform::shared_assets());
  NoInput none;
  std::unique_ptr<app::AutoplayInput> autoplay;
  InputSource* input = &none;
  if (r.autoplay) {
    autoplay = std::make_unique<app::AutoplayInput>(none, 3, app::AutoplayMatch{30, 1, 0, false});
    input = autoplay.get();
  }
  Game game(Backends{&platform::shared_assets(), &canvas, &audio, input}, 3);
  if (autoplay) autoplay->attach(game);
  install_screens(game);
  game.start(r.screen);
  for (int i = 0; i < 120; ++i) {  // past the first paint of the screen's art, and the menu's buttons come to rest
    game.frame();
    game.draw();
  }
  std::vector<double> ms;
  const bool paced = std::getenv("KORV_PACED") != nullptr, cold = std::getenv("KORV_COLD") != nullptr;
  std::vector<std::uint8_t> elsewhere(cold ? 32u << 20 : 0);
  KORV_COUNT_FROM_HERE;
  for (int i = 0; i < frames && !game.finished(); ++i) {
    const double t0 = cpu_ms();
    game.frame();
    game.draw();
    ms.push_back(cpu_ms() - t0);
    if (paced) {
      timespec d{0, 16'666'666};
      nanosleep(&d, nullptr);
    }
    if (cold) {
      KORV_COUNT_NO_MORE;
      for (std::size_t k = 0; k < elsewhere.size(); k += 64) elsewhere[k] = static_cast<std::uint8_t>(elsewhere[k] + i);
      KORV_COUNT_FROM_HERE;
    }
  }
  KORV_COUNT_NO_MORE;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0, worst_second = 0;
  for (double m : ms) sum += m;
  for (std::size_t i = 0; i + 60 <= ms.size(); i += 60) {
    double s = 0;
    for (std::size_t k = i; k < i + 60; ++k) s += ms[k];
    worst_second = std::max(worst_second, s / 1000);
  }
  const double mean = ms.empty() ? 0 : sum / static_cast<double>(ms.size());
  std::printf("%-28s median %6.3f ms  mean %6.3f ms  worst %6.2f ms  %6.3f CPU s/s (worst second %5.3f)\n",
              r.title.c_str(), sorted.empty() ? 0 : sorted[sorted.size() / 2], mean, sorted.empty() ? 0 : sorted.back(),
              mean * 60 / 1000, worst_second);
  backend.reset();
  SDL_FreeSurface(picture);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  korv::platform::shared_assets();
  const Run runs[] = {
      {"start-up and title", "startup"},
      {"title", "title"},
      {"main menu", "menu"},
      {"setup", "room_setup"},
      {"setup, keyboard open", "room_keyboard"},
      {"settings", "room_settings"},
      {"credits", "credit"},
      {"results", "scores"},
      {"store", "store"},
      {"battle left alone", "room_game"},
      {"battle, both sides firing", "room_game", true},
  };
  const std::string only = argc > 2 ? argv[2] : "";
  for (const Run& r : runs)
    if (only.empty() || only == r.screen || only == r.title) measure(r, seconds * 60);
  return 0;
}
