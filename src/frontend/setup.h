// The new game setup `room_setup`: the opponent (the computer, or a second player with their
// own name and colour: frontend/setup_opponent.h), the player's name (typed on the on-screen
// or a hardware keyboard), the number of rounds, the tank colour, the computer's difficulty
// and the wind, then back to the menu or on to the first battle. The screen opens on what the
// command line preset, else on the choices the last match started with, which the game
// remembers between runs (frontend/remembered.h).
#pragma once
#include <optional>
#include <string>

#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// The panel: image, header ribbon, heading and the fixed labels.
class options_arka : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

// The name field: shows the typed-text buffer with a blinking cursor and opens the
// on-screen keyboard when touched. While the second player's card has the buffer it shows
// the name as it was.
class player_name : public Instance {
 public:
  std::string names = "Player";  // the name the match gets
  std::string typed = "Player";  // the name as typed
  std::string cursor;
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  void refresh();
};

class round_select : public Instance {
 public:
  int gameround = 10;
  void on_create() override;
  void on_step() override;
};

class color_select : public Instance {
 public:
  Color tankcolor = c_navy;
  void on_create() override;
  void on_step() override;
  void on_draw() override;  // the highlight, then a tank of each colour
};

// The computer's level: shown, and heard, only while the computer is the opponent.
class dif_select : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;  // the strip, the highlight, then the three labels
};

class gamewind : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// Back and accept: 174 x 50, showing their pressed frame while held.
class newgame_button : public Instance {
 public:
  int pressed = 0;
  void on_step() override;
  void on_draw() override;

 protected:
  int normal_frame = 0, pressed_frame = 2;
  virtual void on_press() {}
  virtual void on_release() = 0;
};
class newgame_back : public newgame_button {
 public:
  void on_create() override;
  void on_release() override;  // to the main menu
};
class newgame_accept : public newgame_button {
 public:
  void on_create() override;
  void on_press() override;    // a fresh match controller with the choices
  void on_release() override;  // into the battle
};

// The name the match gets from the typed text: the first 11 characters, spaces as "_",
// `empty` ("Player", or "Player 2" for the second player) when nothing is left.
std::string match_name(const std::string& typed, const std::string& empty = "Player");
// The typed text cut to its first 11 characters.
std::string cut_name(const std::string& typed);
// A name field's cursor: "|" for half a second, nothing for the next half, and "|" while a
// key of a hardware keyboard is held.
std::string typing_cursor(const Instance& self);

struct TankColorChoice {
  Color color;
  double left, right;  // tile, edges included
  double preview_x;
};
inline constexpr TankColorChoice kTankColors[5] = {
    {{0, 0, 128}, 309, 359, 331},   {{255, 255, 0}, 367, 417, 389}, {{255, 0, 0}, 425, 475, 447},
    {{0, 128, 0}, 483, 533, 505},   {{255, 255, 255}, 541, 591, 563}};
struct RoundChoice {
  int rounds;
  double left, right;
};
inline constexpr RoundChoice kRoundChoices[5] = {
    {3, 309, 356}, {5, 367, 414}, {10, 425, 472}, {15, 486, 533}, {30, 544, 591}};
struct DifficultyChoice {
  int dif;
  double left, right, highlight_x;  // area, edges included
};
inline constexpr DifficultyChoice kDifficulties[3] = {{0, 347, 431, 347}, {1, 431, 515, 430}, {2, 515, 600, 513}};
// The rows the controls' areas span (their on_step tests the same numbers), edges included.
inline constexpr double kNameTop = 128, kNameBottom = 174, kNameLeft = 314, kNameRight = 580;
inline constexpr double kRoundTop = 185, kRoundBottom = 232;
inline constexpr double kColourTop = 246, kColourBottom = 293;
inline constexpr double kLevelTop = 304, kLevelBottom = 351;

// What the command line asks a person's matches to start from (--rounds, --difficulty,
// --wind): the setup opens on these instead of its own defaults at every visit. A round
// count no tile offers is kept as it is, with no tile lit, until the player picks one.
struct SetupPresets {
  std::optional<int> rounds, difficulty, wind;
};
inline SetupPresets& setup_presets(Game& game) { return game.state<SetupPresets>(); }

// The setup's controls ignore the pointer while the on-screen keyboard or the second
// player's card is up.
bool setup_busy(const Instance& self);
// The setup offers the computer's level: the computer is the opponent chosen.
bool computer_chosen(const Game& game);

void build_setup(Game& game);

}  // namespace korv
