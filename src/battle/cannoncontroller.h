// The match controller: one per match, persistent from the setup screen's accept to the
// match's end. Holds both sides' money and rounds won, the player's name, colour and
// ammunition, the computer's colour and the round counter. On creation it builds the starting stock and stores itself in `creator`;
// at each screen start (but the store's and the setup's) it places the player's tank at a
// spawn marker.
#pragma once
#include <string>

#include "arsenal/ammo.h"
#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

class cannoncontroller : public Instance {
 public:
  AmmoMap ammo;             // the player's ammunition for the whole match
  double money = 0;         // the player's money
  double money2 = 0;        // the computer's money
  std::string name = "Someone";
  Color tank_color = c_red;
  int turn_round = 1;       // the round being played; after a round ends, the next one
  int turn_maxround = 1;
  int rounds_won = 0;       // rounds won so far by the player
  int rounds_won2 = 0;      // ... and by the computer
  Color enemy_color = c_blue;  // the computer's paint in the last battle (never the player's)

  void on_create() override;
  void on_screen_start() override;
};

}  // namespace korv
