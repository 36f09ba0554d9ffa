// A match the player left unfinished (the window closed, the game stopped, a phone's
// browser dropping its page) waits to be continued: the main menu offers "Continue
// match" above its other buttons, and choosing it ends this game so that the platform can
// replay the kept match up to where it stood and hand it back (app/resume.h). Starting a
// new match puts the old one away for good. Whether the menu offers it is part of how the
// game started, and a recording keeps it.
#pragma once
#include <functional>
#include <string>

#include "frontend/menu.h"
#include "runtime/game.h"

namespace korv {

struct MatchToContinue {
  bool offered = false;  // the menu shows "Continue match"
  bool chosen = false;   // the player chose it: this game ends for the kept match to play on
  std::string notice;    // said on the next main menu: why a kept match could not be continued
  long notice_from = -1;                // the frame the notice first showed
  std::function<void()> on_choose;      // the platform's part, when it has one (a browser page)
};

MatchToContinue& match_to_continue(Game& game);

class but_continue : public menu_button {
 public:
  void on_create() override;
  void action() override;  // ends the game: the kept match takes over
};

// Rows of the menu's buttons when it has five.
inline constexpr double kMenuButtonY5[5] = {136, 202, 268, 334, 400};

// The notice over the main menu, for a few seconds (drawn outside the instances: it changes
// nothing in the game).
void install_continue_match(Game& game);

}  // namespace korv
