/*
 * Moves the player's choices between the settings store and the running game. Reads and writes go
 * through remembered, so remember_in switches them all at once between the game's own store and
 * one handed in. setup_choices reads the store as the setup's controls are created; remember_setup
 * writes it from those controls and the globals, so it must run while they still exist.
 * remember_choices carries volume and music into the store, and vibration out of it to the
 * services.
 */
#include "frontend/remembered.h"

#include <cmath>

#include "battle/globals.h"
#include "frontend/setup.h"
#include "frontend/setup_opponent.h"
#include "runtime/services.h"

namespace korv {

namespace {

// The position is the colour's index into kTankColors, and the words must match those in the two
// colour rows below, or a stored colour finds no index.
constexpr const char* kColourNames[5] = {"navy", "yellow", "red", "green", "white"};

struct GameSettings {
  SettingsStore own;
  SettingsStore* kept = nullptr;
  GameSettings() { own.define(game_setting_keys()); }
};

}  // namespace

// One row a key: to remember something more, add its row here.
const std::vector<SettingKey>& game_setting_keys() {
  static const std::vector<SettingKey> keys = {
      number_key("volume", 0, 100, 100),  // master volume, in the slider's steps
      number_key("music", 0, 1, 1),
      number_key("vibration", 0, 1, 1),
      text_key("name", 11, "Player"),
      word_key("colour", {"navy", "yellow", "red", "green", "white"}, "navy"),
      choice_key("rounds", {3, 5, 10, 15, 30}, 10),
      number_key("level", 0, 2, 1),
      number_key("wind", 0, 1, 0),
      word_key("opponent", {"computer", "person"}, "computer"),
      text_key("name2", 11, "Player 2"),
      word_key("colour2", {"navy", "yellow", "red", "green", "white"}, "red"),
      text_key("server", 120, kDefaultServer),  // the online server, ws://HOST:PORT (a desktop's)
  };
  return keys;
}

SettingsStore& remembered(Game& game) {
  GameSettings& s = game.state<GameSettings>();
  return s.kept ? *s.kept : s.own;
}

void remember_in(Game& game, SettingsStore* kept) { game.state<GameSettings>().kept = kept; }

SetupChoices setup_choices(Game& game) {
  const SettingsStore& s = remembered(game);
  SetupChoices c;
  c.name = s.text("name");
  c.rounds = static_cast<int>(s.number("rounds"));
  // A word that matches no name leaves the struct's default, here 0.
  for (int i = 0; i < 5; ++i)
    if (s.text("colour") == kColourNames[i]) c.colour = i;
  c.dif = static_cast<int>(s.number("level"));
  c.wind = static_cast<int>(s.number("wind"));
  c.opponent = s.text("opponent") == "person" ? Opponent::person : Opponent::computer;
  c.name2 = s.text("name2");
  for (int i = 0; i < 5; ++i)
    if (s.text("colour2") == kColourNames[i]) c.colour2 = i;
  return c;
}

void remember_choices(Game& game) {
  SettingsStore& s = remembered(game);
  const Globals& g = globals(game);
  // Rounding matters because a hundredth times 100 can fall just short: 0.57 gives 56.99..., which
  // truncation would store as 56.
  s.set("volume", std::lround(g.globalses * 100));
  s.set("music", g.globalmenuses == 1 ? 1L : 0L);
  services(game).vibration = s.number("vibration") == 1;
  s.settle(game.frame_count());
}

void remember_setup(Game& game) {
  SettingsStore& s = remembered(game);
  const Globals& g = globals(game);
  // An emptied name is not remembered: the field opens on the last name given.
  if (std::string name = cut_name(game.keyboard_string); !name.empty()) s.set("name", name);
  if (auto* r = game.first<round_select>()) s.set("rounds", r->gameround);
  // The control holds a colour value, not an index, so its row in kTankColors is looked up to get
  // the word to store.
  if (auto* c = game.first<color_select>())
    for (int i = 0; i < 5; ++i)
      if (kTankColors[i].color == c->tankcolor) s.set("colour", std::string(kColourNames[i]));
  s.set("level", g.dif);
  s.set("wind", g.wind);
  if (auto* o = game.first<opponent_select>()) {
    s.set("opponent", std::string(opponent_name(o->opponent)));
    s.set("name2", o->names2);
    for (int i = 0; i < 5; ++i)
      if (kTankColors[i].color == o->tankcolor2) s.set("colour2", std::string(kColourNames[i]));
  }
}

bool vibration_on(Game& game) { return remembered(game).number("vibration") == 1; }

}  // namespace korv
