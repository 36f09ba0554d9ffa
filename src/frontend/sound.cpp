#include "frontend/sound.h"

#include "battle/globals.h"
#include "frontend/remembered.h"
#include "runtime/audio.h"

namespace korv {

namespace {

constexpr const char* kMenuTune = "snd_backmenu";
constexpr const char* kBattleTune = "snd_backgame";

}  // namespace

std::string tune_for_screen(const std::string& screen) {
  if (screen == "menu" || screen == "room_settings" || screen == "room_setup" || screen == "store" ||
      screen == "scores")
    return kMenuTune;
  if (screen == "room_game") return kBattleTune;
  return {};
}

void sound::on_create() {
  persistent = true;
  Globals& g = globals(*this);
  g.windspeed = 0;
  g.wind = 0;
  g.dif = 1;
  // Volume and music as the player left them last time (full volume and music on at first).
  const SettingsStore& s = remembered(game());
  g.globalses = static_cast<double>(s.number("volume")) / 100.0;
  g.globalmenuses = s.number("music") == 1 ? 1 : 0;
  g.sound_image_index = g.globalmenuses == 1 ? 0 : 1;
}

void sound::on_step() {
  Globals& g = globals(*this);
  Audio& a = audio();
  if (g.globalmenuses == 1) {
    std::string want = tune_for_screen(game().screen());
    if (!want.empty()) {
      std::string other = want == kMenuTune ? kBattleTune : kMenuTune;
      // A tune plays once; starting it again whenever it has ended makes it repeat.
      if (!a.is_playing(want)) a.play(want);
      if (a.is_playing(other)) a.stop(other);
    }
  } else {
    if (a.is_playing(kMenuTune)) a.stop(kMenuTune);
    if (a.is_playing(kBattleTune)) a.stop(kBattleTune);
  }
  a.set_master_volume(g.globalses);
  remember_choices(game());
}

namespace {

// Whether this run has made its audio controller. Kept apart from the queries because a
// paused battle suspends the controller, and a suspended instance does not show in them.
struct SoundMade {
  bool made = false;
};

}  // namespace

void ensure_sound(Game& game) {
  SoundMade& s = game.state<SoundMade>();
  if (s.made) return;
  s.made = true;
  game.create<sound>(0, 0);
}

}  // namespace korv
