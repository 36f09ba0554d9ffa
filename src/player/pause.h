// The pause menu of the battle. The "Menu" button (or the back key) opens the panel, which
// suspends everything else in the game, persistent objects too, until the player picks
// "Continue" (the battle resumes exactly where it was), "New Game" (to the main menu; the
// computer's stock is dropped) or "Exit". Where the device keeps a recording of the match
// (the browser page asked with ?record), a "Save recording" button under the panel hands it
// over; it changes nothing in the match.
#pragma once
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// The "Menu" button at (656, 416). Suspended while the panel is up, it cannot open a second.
class pause_button : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The panel, top-left at (275, 150), three rows of 250 x 60; the save button 250 x 50
// beneath it, at (275, 350).
class pause : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  int saved_ = 0;  // frames left of "Recording saved"
};

// The save button ("Save recording", when the game keeps one for the player), below the
// panel's frame, clear of its rows: this far below the panel's top, this high, as wide as a row.
inline constexpr double kPauseSaveDy = 200, kPauseSaveH = 50;

// Opens the panel unless one is open, the battle is already leaving for another screen or
// the match is an online duel's (whose devices each pause on their own, outside the match)
// (the button, and the terrain on the back key).
void open_pause(Game& game);

}  // namespace korv
