#include "frontend/sound.h"

#include "battle/globals.h"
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
  g.globalses = 1;
  g.globalmenuses = 1;
  g.sound_image_index = 0;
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
