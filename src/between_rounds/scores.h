// The round results screen `scores`: the round just played, both tanks' pictures falling
// in with their names and scores, the winner's badge, after the last round who won the
// match, and the two buttons (main menu, continue).
#pragma once
#include <string>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

void build_scores(Game& game);

// Draws the heading panel: panel image, header ribbon, "Round" and "Round   n / m".
class score_heading : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

// The player's tank picture: falls from (208, 0) and lands at y 198, then shows `money`.
class score_tank : public Instance {
 public:
  int drawe = 0;  // 1 once landed: the score line shows
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The right-hand tank's picture: falls from (208, -50) and lands at y 264, then shows its
// side's name (the second person's, or "Player Ai") and `money2`; it also carries the winner's badge, which shrinks in from scale 3 once landed.
class score_enemy : public Instance {
 public:
  int drawe = 0;
  int readye = 0;         // 1 once landed: the badge is live
  double xscale = 3, yscale = 3;
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  int scale_tenths_ = 30;  // the badge scale counted in tenths, so it meets 1.0 exactly
};

// "Main menu": asks for confirmation (message_exit) before the match is abandoned.
class score_main : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// Continue: on to the store while rounds remain, else the match ends and the main menu
// opens. Its frame shows which (1 store, 2 match over).
class score_shop : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// "Round   " then the round just played, " / " and the rounds of the match: "Round   2 / 10".
std::string round_line(Game& game);
// Who won the match and by how many rounds, as the last round's screen says it:
// "<name> wins the match by 2 rounds, 3 to 1", or "The match ends even, 1 to 1"; the
// right side's name is the second person's, or "Player Ai".
std::string match_outcome(Game& game);
// Rounds remain while turn_maxround >= turn_round (the round counter has already moved on).
bool rounds_remain(Game& game);
// The match is over ("completed") or abandoned ("abandoned"): a "match_end" trace line,
// then the match controller and the computer's stock go.
void discard_match(Game& game, const char* reason);

}  // namespace korv
