#include "app/run.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <fstream>
#include <memory>
#include <random>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/simulate.h"
#include "frontend/screens.h"
#include "platform/main_loop.h"
#include "platform/services.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_input.h"
#include "platform/shared_assets.h"
#include "platform/window.h"

namespace korv::app {

namespace {

std::uint64_t fresh_seed() {
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

// Everything after the backends: the game, its screens, the log and the loop.
int play(const Options& o, const Backends& b, ReplaySession& session,
         const std::function<bool(Game&, const platform::LoopConfig&)>& loop) {
  const std::uint64_t seed = o.seed ? *o.seed : fresh_seed();
  // Autoplay stands between the device's (or the recording's) input and the game.
  Backends used = b;
  std::unique_ptr<AutoplayInput> autoplay;
  if (o.autoplay) {
    autoplay = std::make_unique<AutoplayInput>(
        *b.input, seed, AutoplayMatch{o.rounds, o.difficulty, o.wind, o.autoplay_buy == "spread"});
    used.input = autoplay.get();
  }
  Game game(used, seed);
  if (autoplay) autoplay->attach(game);
  install_screens(game);
  // Headless runs are tools: they stay offline and open nothing.
  if (!o.headless) platform::install_desktop_services(game);
  session.attach(game);
  if (!o.screen.empty()) {
    std::vector<std::string> names = game.screen_names();
    if (std::find(names.begin(), names.end(), o.screen) == names.end()) {
      std::string list;
      for (const std::string& n : names) list += " " + n;
      std::fprintf(stderr, "korvinelda: no screen '%s'; the screens are:%s\n", o.screen.c_str(), list.c_str());
      return 2;
    }
  }
  std::ofstream trace;
  if (!o.trace.empty()) {
    trace.open(o.trace);
    if (!trace) {
      std::fprintf(stderr, "korvinelda: cannot write the trace file '%s'\n", o.trace.c_str());
      return 2;
    }
    game.trace().attach(&trace);
  }
  game.start(o.screen);
  if (!loop(game, platform::LoopConfig{o.frames, o.screenshot})) {
    std::fprintf(stderr, "korvinelda: cannot write the screenshot '%s'\n", o.screenshot.c_str());
    return 1;
  }
  if (!session.finish(game)) {
    std::fprintf(stderr, "korvinelda: %s\n", session.error().c_str());
    return 1;
  }
  return 0;
}

int run_headless(const Options& o, ReplaySession& session) {
  const Assets& assets = platform::shared_assets();
  NullBackend null;
  Canvas canvas(null);
  RecordingAudio audio(&assets);
  NoInput input;
  Backends b{&assets, &canvas, &audio, session.input(&input)};
  return play(o, b, session, [&](Game& g, const platform::LoopConfig& cfg) { return platform::run_headless(g, canvas, cfg); });
}

// SDL falls back to its window-less drivers when there is no display; those count as a
// display only when asked for by name (the tests ask for "dummy").
bool have_display() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  std::string d = driver;
  if (d != "offscreen" && d != "dummy") return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked && d == asked;
}

int run_windowed(const Options& o, ReplaySession& session) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || !have_display()) {
    std::fprintf(stderr, "korvinelda: no display to open the window on; --headless runs without one\n");
    SDL_Quit();
    return 1;
  }
  int code = 1;
  {
    std::string error;
    std::unique_ptr<platform::Window> window = platform::Window::open("Korvinelda", error);
    if (!window) {
      std::fprintf(stderr, "korvinelda: cannot open the window: %s\n", error.c_str());
    } else {
      const Assets& assets = platform::shared_assets();
      Canvas canvas(window->backend());
      platform::SdlAudio audio(assets);
      platform::SdlInput input;
      input.on_fullscreen_key([&] { window->toggle_fullscreen(); });
      input.on_window_change([&] { window->invalidate(); });
      if (window->draws_itself()) {
        platform::Window& w = *window;
        input.map_points([&w](float x, float y) { return w.to_logical(x, y); },
                         [&w](float x, float y) { return w.to_logical_from_finger(x, y); });
      }
      Backends b{&assets, &canvas, &audio, session.input(&input)};
      code = play(o, b, session, [&](Game& g, const platform::LoopConfig& cfg) {
        return platform::run_window(g, canvas, input, cfg);
      });
    }
  }
  SDL_Quit();
  return code;
}

}  // namespace

int run(const Options& command_line) {
  if (command_line.simulate > 0) return simulate(command_line);
  Options o = command_line;
  Recording recording;
  const bool replaying = !command_line.replay.empty();
  std::string error;
  if (replaying && !(load_recording(command_line.replay, recording, error) &&
                     replay_options(command_line, recording, o, error))) {
    std::fprintf(stderr, "korvinelda: %s\n", error.c_str());
    return 2;
  }
  // A recording keeps the seed the game really ran with.
  if (!o.record.empty() && !o.seed) o.seed = fresh_seed();
  ReplaySession session(o, replaying ? &recording : nullptr);
  if (!session.ok()) {
    std::fprintf(stderr, "korvinelda: %s\n", session.error().c_str());
    return 2;
  }
  return o.headless ? run_headless(o, session) : run_windowed(o, session);
}

}  // namespace korv::app
