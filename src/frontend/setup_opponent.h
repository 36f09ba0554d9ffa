// The setup's choice of opponent: a row of two tiles over the name, "Computer" (whose level
// the setup then offers) and the second player, shown with their name and tank; and the
// second player's card, a pop-up with their own name field (the same on-screen keyboard,
// the same rules: 11 characters, spaces as "_", "Player 2" when empty) and their tank
// colour, never the first player's. Picking the second player opens the card; so does
// every later touch on their tile.
#pragma once
#include <string>

#include "battle/cannoncontroller.h"
#include "frontend/player2_layout.h"
#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

// The tiles' row, in screen pixels: the computer's tile, then the second player's.
struct OpponentTile {
  Opponent opponent;
  double left, right;
};
inline constexpr double kOpponentTop = 76, kOpponentBottom = 118;
inline constexpr OpponentTile kOpponentTiles[2] = {{Opponent::computer, 309, 445}, {Opponent::person, 455, 591}};

// The row, and what the setup knows of the second player while it is open.
class opponent_select : public Instance {
 public:
  Opponent opponent = Opponent::computer;
  std::string typed2 = "Player 2";  // the second player's name as typed
  std::string names2 = "Player 2";  // ... as the match gets it
  Color tankcolor2 = kDefaultSecondColor;

  void on_create() override;
  void on_step() override;
  void on_draw() override;  // the highlight, the tiles' faces

  // The second player's colour moves off the first player's, to the next one free.
  void keep_colours_apart(Color first);

  static constexpr Color kDefaultSecondColor{255, 0, 0};  // red, beside the first player's navy
};

// The second player's card. While it is up the setup's own controls ignore the pointer,
// and the typed-text buffer holds the second player's name (the first player's waits).
class player2_card : public Instance {
 public:
  void on_create() override;  // takes the typed-text buffer
  void on_step() override;
  void on_draw() override;
  void on_destroy() override;  // gives the buffer back

 private:
  void take_typed();  // the second player's name from the buffer, cut to its length
  std::string first_typed_;  // the first player's name, kept while the card has the buffer
  int ok_pressed_ = 0;
};

// The colour index (kTankColors) of `c`, or -1.
int tank_colour_index(Color c);

}  // namespace korv
