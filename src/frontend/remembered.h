// What the game remembers between runs (runtime/settings.h): the settings screen's volume,
// music and vibration, and the new game setup's last choices (the opponent and the second
// player's name and colour among them), which the setup opens on.
// A game whose settings are kept nowhere (tests, headless tools, replays) starts from the
// defaults below, which are the values the screens open on without a memory.
#pragma once
#include <string>

#include "battle/cannoncontroller.h"
#include "runtime/game.h"
#include "runtime/settings.h"

namespace korv {

// The settings the game uses: a store of its own, made with the game's keys on first use,
// unless the game was given one that is kept between runs.
SettingsStore& remembered(Game& game);
// Lets the game use `kept` (which outlives it, and has the game's keys) from now on; null
// goes back to the game's own store.
void remember_in(Game& game, SettingsStore* kept);
// The online server a desktop plays through unless told another (--server).
inline constexpr const char* kDefaultServer = "ws://127.0.0.1:8080/";
// The game's own keys, one row each.
const std::vector<SettingKey>& game_setting_keys();

// The setup's choices as the screen opens on them.
struct SetupChoices {
  std::string name;  // the typed text, as typed (spaces kept)
  int rounds = 10;
  int colour = 0;    // index into kTankColors
  int dif = 1;
  int wind = 0;
  Opponent opponent = Opponent::computer;
  std::string name2 = "Player 2";  // the second player's, as the last match had it
  int colour2 = 2;                 // red
};
SetupChoices setup_choices(Game& game);

// Takes the volume and music switch into the remembered settings. The audio controller
// runs it every frame; the store writes itself out once things settle.
void remember_choices(Game& game);
// Takes the setup's choices into them, as a match starts with them (the setup's accept).
void remember_setup(Game& game);

// The vibration switch.
bool vibration_on(Game& game);

}  // namespace korv
