#include "app/run.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/simulate.h"
#include "app/stop_signals.h"
#include "art/icon.h"
#include "frontend/remembered.h"
#include "frontend/screens.h"
#include "frontend/setup.h"
#include "platform/download.h"
#include "platform/kept_text.h"
#include "platform/main_loop.h"
#include "platform/services.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_input.h"
#include "platform/shared_assets.h"
#include "platform/software_target.h"
#include "platform/window.h"
#include "runtime/output_file.h"

namespace korv::app {

namespace {

// The option was on the command line (or in the recording replayed), not just its default.
bool given(const Options& o, const std::string& name) {
  return std::any_of(o.recorded_args.begin(), o.recorded_args.end(),
                     [&](const std::string& a) { return a.rfind(name + "=", 0) == 0; });
}

std::uint64_t fresh_seed() {
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

// The files a run writes, all opened before the game starts: a run refused on one of them
// leaves none behind, and an existing file keeps what it held until the run begins.
struct RunFiles {
  OutputFile record{"the recording"}, trace{"the trace"}, screenshot{"the screenshot"};

  bool open(const Options& o, std::string& error) {
    const std::pair<OutputFile*, const std::string*> all[] = {
        {&record, &o.record}, {&trace, &o.trace}, {&screenshot, &o.screenshot}};
    for (const auto& [file, path] : all) {
      if (path->empty() || file->open(*path)) continue;
      error = file->error();
      for (const auto& [other, unused] : all) other->discard();
      return false;
    }
    // The screenshot is emptied only when it is taken: a run that takes none leaves it be.
    for (OutputFile* file : {&record, &trace})
      if (file->is_open() && !file->start()) {
        error = file->error();
        for (const auto& [other, unused] : all) other->discard();
        return false;
      }
    return true;
  }
  bool failed() const { return record.failed() || trace.failed(); }
};

void say(const std::string& message) { std::fprintf(stderr, "korvinelda: %s\n", message.c_str()); }

// The page's recording, handed over whole as a download from the pause menu.
class DownloadedRecording final : public RecordingKeeper {
 public:
  DownloadedRecording(const ReplaySession& session, const Game& game, std::uint64_t seed)
      : session_(session), game_(game), name_("korvinelda-" + std::to_string(seed) + ".krec") {}
  void keep() override { platform::offer_download(name_, session_.recording_so_far(game_)); }

 private:
  const ReplaySession& session_;
  const Game& game_;
  std::string name_;
};

using Loop = std::function<void(Game&, const platform::LoopConfig&)>;

// Everything after the backends: the game, its screens, its files and the loop. `caught`
// answers the signal that stopped the run, or 0. `kept`: the settings kept between runs,
// when the game remembers them (else it keeps its own).
// `haptics`: the device's buzz, when it has one.
int play(const Options& o, const Backends& b, ReplaySession& session, SettingsStore* kept, Haptics* haptics,
         const Loop& loop, const std::function<int()>& caught) {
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
  preset_setup(o, game);
  // Headless runs are tools: they stay offline and open nothing.
  if (!o.headless) platform::install_desktop_services(game);
  services(game).haptics = haptics;
  remember_in(game, kept);
  if (!o.screen.empty()) {
    std::vector<std::string> names = game.screen_names();
    if (std::find(names.begin(), names.end(), o.screen) == names.end()) {
      std::string list;
      for (const std::string& n : names) list += " " + n;
      say("no screen '" + o.screen + "'; the screens are:" + list);
      return 2;
    }
  }
  RunFiles files;
  std::string error;
  if (!files.open(o, error)) {
    say(error);
    return 2;
  }
  session.attach(game, files.record.is_open() ? &files.record : nullptr);
  DownloadedRecording download(session, game, seed);
  if (files.record.is_open() && !o.headless && platform::can_offer_downloads()) services(game).recording = &download;
  if (files.trace.is_open()) game.trace().attach(&files.trace);
  game.start(o.screen);

  // A headless run whose files cannot be written has nothing left to do; a person playing in
  // the window plays on, and hears of it at the end.
  const bool shot = !o.screenshot.empty();
  loop(game, platform::LoopConfig{o.frames, shot, [&] { return caught() || (o.headless && files.failed()); }, o.stats});
  const int signal = caught();

  int code = session.finish(game);
  if (!session.message().empty()) say(session.message());
  if (!files.trace.close()) {
    say(files.trace.error());
    code = 1;
  }
  if (shot) {
    if (signal || files.failed()) {
      files.screenshot.discard();  // the frame asked for was never reached
    } else if (!files.screenshot.start() || !platform::save_screenshot(game, game.canvas(), files.screenshot)) {
      say(files.screenshot.failed() ? files.screenshot.error() : "cannot render the screenshot '" + o.screenshot + "'");
      code = 1;
    }
  }
  return signal ? 128 + signal : code;
}

int run_headless(const Options& o, ReplaySession& session) {
  const Assets& assets = platform::shared_assets();
  NullBackend null;
  Canvas canvas(null);
  RecordingAudio audio(&assets);
  NoInput input;
  Backends b{&assets, &canvas, &audio, session.input(&input)};
  StopSignals signals;
  return play(
      o, b, session, nullptr, nullptr,
      [](Game& g, const platform::LoopConfig& cfg) { platform::run_headless(g, cfg); }, [&] { return signals.caught(); });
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

// The settings a player's window keeps between runs: the game's and the window's own.
// `storage` is where; none keeps them for this run only.
void keep_settings(SettingsStore& kept, std::unique_ptr<platform::KeptText>& storage) {
  kept.define(game_setting_keys());
  kept.define(platform::window_keys());
  std::string problem;
  storage = platform::KeptText::open(platform::UserDir::Config, "settings", 16 * 1024, problem);
  if (!storage) std::fprintf(stderr, "korvinelda: nowhere to keep the settings: %s\n", problem.c_str());
  kept.keep_in(storage.get());
}

int run_windowed(const Options& o, ReplaySession& session, bool remember) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || !have_display()) {
    std::fprintf(stderr, "korvinelda: no display to open the window on; --headless runs without one\n");
    SDL_Quit();
    return 1;
  }
  // Gamepads are welcome, not needed: without the subsystem the game plays as before.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    std::fprintf(stderr, "korvinelda: no gamepads this time: %s\n", SDL_GetError());
  // Gamepads are welcome, not needed: without the subsystem the game plays as before.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    std::fprintf(stderr, "korvinelda: no gamepads this time: %s\n", SDL_GetError());
  int code = 1;
  {
    SettingsStore kept;
    std::unique_ptr<platform::KeptText> storage;
    if (remember) keep_settings(kept, storage);
    std::string error;
    std::unique_ptr<platform::Window> window =
        platform::Window::open("Korvinelda", remember ? platform::placement_from(kept) : platform::WindowPlacement{}, error);
    if (!window) {
      std::fprintf(stderr, "korvinelda: cannot open the window: %s\n", error.c_str());
    } else {
      const Assets& assets = platform::shared_assets();
      Canvas canvas(window->backend());
      platform::SdlAudio audio(assets);
      platform::SdlInput input;
      auto placed = [&] {
        if (remember) platform::note_placement(window->handle(), kept);
      };
      input.on_fullscreen_key([&] {
        window->toggle_fullscreen();
        placed();
      });
      input.on_window_change([&] {
        window->invalidate();
        placed();
      });
      if (window->draws_itself()) {
        platform::Window& w = *window;
        input.map_points([&w](float x, float y) { return w.to_logical(x, y); },
                         [&w](float x, float y) { return w.to_logical_from_finger(x, y); });
      }
      Backends b{&assets, &canvas, &audio, session.input(&input)};
      code = play(
          o, b, session, remember ? &kept : nullptr, &input,
          [&](Game& g, const platform::LoopConfig& cfg) { platform::run_window(g, canvas, input, cfg); },
          [] { return 0; });
      // The window closes: whatever changed last is written now.
      placed();
      kept.save();
    }
  }
  SDL_Quit();
  return code;
}

}  // namespace

void preset_setup(const Options& o, Game& game) {
  // Autoplay sets up its own match.
  if (o.autoplay) return;
  SetupPresets& presets = setup_presets(game);
  if (given(o, "--rounds")) presets.rounds = o.rounds;
  if (given(o, "--difficulty")) presets.difficulty = o.difficulty;
  if (given(o, "--wind")) presets.wind = o.wind;
}

int run(const Options& command_line) {
  if (command_line.simulate > 0) return simulate(command_line);
  if (command_line.icon > 0) {
    OutputFile file("the icon");
    std::string png;
    if (!platform::png_of(art::paint_icon(command_line.icon), png)) {
      say("cannot encode the icon");
      return 1;
    }
    if (file.open(command_line.screenshot) && file.start() && file.write(png) && file.close()) return 0;
    say(file.error());
    return 1;
  }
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
  // Only a player's window remembers: tools (headless runs, replays, autoplay) and
  // --no-save neither read nor write what the player left.
  const bool remember = !o.no_save && !replaying && !o.autoplay;
  return o.headless ? run_headless(o, session) : run_windowed(o, session, remember);
}

}  // namespace korv::app
