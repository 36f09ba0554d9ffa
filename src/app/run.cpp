#include "app/run.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/resume.h"
#include "app/simulate.h"
#include "app/kept_seat.h"
#include "app/online.h"
#include "app/stop_signals.h"
#include "battle/cannoncontroller.h"
#include "art/icon.h"
#include "frontend/config.h"
#include "frontend/continue_match.h"
#include "frontend/remembered.h"
#include "frontend/screens.h"
#include "frontend/setup.h"
#include "net/match_setup.h"
#include "net_client/ws_url.h"
#include "platform/art_release.h"
#include "platform/download.h"
#include "platform/kept_text.h"
#include "platform/main_loop.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_input.h"
#include "platform/services.h"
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

// The setup's colour index of a colour's word, or -1.
// The server a window plays through: the command line's (then remembered), else the one
// remembered; a browser's is the page's own.
std::string server_address(const Options& o, Game& game) {
#ifdef __EMSCRIPTEN__
  (void)o;
  (void)game;
  return net::page_server();
#else
  if (!o.server.empty()) {
    remembered(game).assign("server", o.server);
    return o.server;
  }
  return remembered(game).text("server");
#endif
}

int colour_index(const std::string& word) {
  for (int i = 0; i < net::kTankColours; ++i)
    if (word == net::colour_word(i)) return i;
  return -1;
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
// answers the signal that stopped the run, or 0. `prepare`, when given, makes the game the
// window's (its remembered settings, its buzz, the kept match) before it starts.
int play(const Options& o, const Backends& b, ReplaySession& session, const std::function<void(Game&)>& prepare,
         const Loop& loop, const std::function<int()>& caught, SettingsStorage* seats = nullptr) {
  const std::uint64_t seed = o.seed ? *o.seed : fresh_seed();
  // Autoplay stands between the device's (or the recording's) input and the game.
  Backends used = b;
  std::unique_ptr<AutoplayInput> autoplay;
  // A duel from the command line, or one a closed game left under way (its seat kept):
  // autoplay stands in for this person in the match only.
  const bool duel_line = o.host_room || !o.join.empty();
  const bool kept_duel = !duel_line && o.screen.empty() && seats && read_seat(*seats).has_value();
  if (o.autoplay && !duel_line && !kept_duel) {
    autoplay = std::make_unique<AutoplayInput>(
        *b.input, seed, AutoplayMatch{o.rounds, o.difficulty, o.wind, o.autoplay_buy == "spread", o.opponent == "person", o.online_match});
    used.input = autoplay.get();
  }
  Game game(used, seed);
  if (autoplay) autoplay->attach(game);
  install_screens(game);
  preset_setup(o, game);
  // Headless runs are tools: they stay offline and open nothing.
  if (!o.headless) platform::install_desktop_services(game);
  if (prepare) prepare(game);
  // The way online: every window has one (its menus' "Online"); a headless run only when
  // the command line makes or joins a room.
  std::unique_ptr<OnlineDuel> duel;
  if (duel_line || !o.headless) {
    duel = std::make_unique<OnlineDuel>(game, b, *b.input, server_address(o, game), o.headless, o);
    duel->keep_seats_in(seats);
    if (duel_line) duel->command(DuelCommand{o.host_room, o.join, o.speed});
    else if (kept_duel) duel->rejoin_kept();
  }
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
  // The command line's duel records and logs its match, not the menus around it.
  OutputFile* record = files.record.is_open() ? &files.record : nullptr;
  OutputFile* trace = files.trace.is_open() ? &files.trace : nullptr;
  if (duel_line || kept_duel) {
    duel->write_to(trace, record);
    record = trace = nullptr;
  }
  session.attach(game, record);
  DownloadedRecording download(session, game, seed);
  if (files.record.is_open() && !o.headless && platform::can_offer_downloads()) services(game).recording = &download;
  if (trace) game.trace().attach(trace);
  game.start(duel_line || kept_duel ? "online" : o.screen);

  // A headless run whose files cannot be written has nothing left to do; a person playing in
  // the window plays on, and hears of it at the end.
  const bool shot = !o.screenshot.empty();
  platform::LoopConfig cfg{o.frames, shot, [&] { return caught() || (o.headless && files.failed()); }, o.stats};
  cfg.director = duel.get();
  loop(game, cfg);
  const int signal = caught();

  int code = duel_line ? duel->exit_code() : session.finish(game);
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
      o, b, session, nullptr, [](Game& g, const platform::LoopConfig& cfg) { platform::run_headless(g, cfg); },
      [&] { return signals.caught(); });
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

// The match in progress, kept for a player: not for tools, nor beside a --record of one's own.
std::unique_ptr<platform::KeptText> match_storage(const Options& o, bool remember) {
  if (!remember || !o.record.empty()) return nullptr;
  std::string problem;
  auto kept = platform::KeptText::open(platform::UserDir::State, "match", kLongestKeptMatch, problem);
  if (!kept) say("nowhere to keep a match in progress: " + problem);
  return kept;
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
      platform::SdlAudio device_audio(assets);
#ifndef __EMSCRIPTEN__
      // Opening the sound device can take a tenth of a second (a driver looking for cards,
      // then the silent one): done before the first frame, not as the menu's tune first plays.
      device_audio.open();
#endif
      HushedAudio audio(device_audio);
      platform::SdlInput input;
      input.watch(window->handle());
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
      std::unique_ptr<platform::KeptText> match = match_storage(o, remember);
      // An online match's seat, for a game closed in the middle of one (app/kept_seat.h):
      // kept by every window but --no-save's and a replay's, unattended ones included (the
      // other player waits for this seat either way).
      std::unique_ptr<platform::KeptText> seats;
      if (!o.no_save && o.replay.empty()) {
        std::string problem;
        seats = platform::KeptText::open(platform::UserDir::State, "online-seat", 4096, problem);
      }
      // Asked on the command line, or by a browser page before it loaded itself again.
      bool resume = platform::take_resume_request() || o.continue_match;
      std::string notice;
      for (bool first = true;; first = false) {
        KeptMatch found = match ? find_kept_match(*match) : KeptMatch{};
        if (!found.notice.empty()) notice = found.notice;
        Options resumed;
        if (resume && found.recording && !resume_options(*found.recording, resumed, error)) {
          set_aside(*match, error, notice);
          found.recording.reset();
        }
        // The command line's tools go on: the log of the game played, from its first frame,
        // its length (catching up counts) and the frame loop's figures.
        resumed.trace = o.trace;
        resumed.stats = o.stats;
        resumed.frames = o.frames;
        const bool resuming = resume && found.recording;
        resume = false;
        std::optional<ReplaySession> own;
        ReplaySession& s = resuming ? own.emplace(resumed, &*found.recording) : first ? session : own.emplace(o, nullptr);
        std::optional<MatchKeeper> keeper;
        Game* current = nullptr;
        bool chosen = false;
        if (match) {
          keeper.emplace(*match);
          s.keep_match(&*keeper);
        }
        if (resuming) {
          keeper->hold(true);
          audio.hush(true);
          s.resume_at(found.at, [&] {
            // The player has it: the sound comes back, the kept match follows the game
            // again, and the settings the match was replayed with carry on as the player's own.
            audio.hush(false);
            keeper->hold(false);
            SettingsStore& replayed = remembered(*current);
            for (const SettingKey& k : game_setting_keys()) kept.assign(k.name, replayed.text(k.name));
            if (remember) remember_in(*current, &kept);
          }, [&](const std::string& why) { set_aside(*match, why, notice); });
        }
        auto prepare = [&](Game& g) {
          current = &g;
          remember_in(g, remember ? &kept : nullptr);
          services(g).haptics = &input;
          if (keeper) keeper->watch(g);
          MatchToContinue& m = match_to_continue(g);
          m.offered = found.recording.has_value() && !resuming;
          m.notice = notice;
          m.on_choose = [&chosen] {
            chosen = true;
            platform::ask_resume_after_reload();
          };
        };
        Backends b{&assets, &canvas, &audio, s.input(&input)};
        const long fast = resuming ? found.at : 0;
        code = play(
            resuming ? resumed : o, b, s, prepare,
            [&](Game& g, const platform::LoopConfig& cfg) {
              platform::LoopConfig c = cfg;
              c.fast_until = fast;
              // The screen that comes on the first frame (the title) is painted before it,
              // not in it, so that its first frames are all shown.
              platform::make_art_next(g);
              platform::run_window(g, canvas, input, c);
            },
            [] { return 0; }, seats.get());
        audio.hush(false);
        audio.stop_all();
        if (resuming && s.diverged()) {
          // It did not replay the same: put away, and a fresh menu says so.
          code = 0;
          continue;
        }
        notice.clear();
        if (!chosen || !match || input.quit_requested()) break;
        resume = true;
      }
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
  // The opponent also for autoplay: a battle opened straight away plays against it.
  opponent_preset(game).opponent = o.opponent == "person" ? Opponent::person : Opponent::computer;
  opponent_preset(game).given = given(o, "--opponent");
  MatchPreset& match = match_preset(game);
  auto colour = [](const std::string& word) {
    const int i = colour_index(word);
    return i < 0 ? std::optional<Color>() : std::optional<Color>(kTankColors[i].color);
  };
  if (!o.name.empty()) match.name = o.name;
  if (!o.name2.empty()) match.name2 = o.name2;
  match.colour = colour(o.colour);
  match.colour2 = colour(o.colour2);
  if (o.online_match) {
    match.online = true;
    match.rounds = o.rounds;
    match.wind = o.wind;
    // What a build is configured with never reaches a match two builds play.
    config::addresses(game).store_page.clear();
  }
  // Autoplay sets up the rest of its own match.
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
