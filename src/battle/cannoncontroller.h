// The match controller: one per match, persistent from the setup screen's accept to the
// match's end. Holds both sides' money, stock and rounds won, who plays the right tank (the
// computer or a second person), each person's name and colour, the computer's colour and
// the round counter. On creation it builds the starting stock and stores itself in
// `creator`; at each screen start (but the store's and the setup's) it places the player's
// tank at a spawn marker.
#pragma once
#include <optional>
#include <string>

#include "arsenal/ammo.h"
#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// Who plays the right-hand tank.
enum class Opponent { computer, person };
const char* opponent_name(Opponent o);  // "computer", "person"

class cannoncontroller : public Instance {
 public:
  AmmoMap ammo;             // the player's ammunition for the whole match
  double money = 0;         // the player's money
  double money2 = 0;        // the right side's money (the computer's, or the second person's)
  std::string name = "Someone";
  Color tank_color = c_red;
  int turn_round = 1;       // the round being played; after a round ends, the next one
  int turn_maxround = 1;
  int rounds_won = 0;       // rounds won so far by the player
  int rounds_won2 = 0;      // ... and by the right side
  Color enemy_color = c_blue;  // the right tank's paint in the last battle (never the player's)

  Opponent opponent = Opponent::computer;
  // A second person's: their name, their colour (never the player's) and their stock, which
  // stay the same from battle to battle as the player's do. The computer keeps its own
  // stock (enemy_per) and chooses a colour each battle.
  std::string name2 = "Player 2";
  Color tank_color2 = c_navy;
  AmmoMap ammo2;
  // The two people play apart, each on a device of their own (an online duel): the match
  // has no pause of its own and hears none of the desktop's debug keys.
  bool online = false;

  void on_create() override;
  void on_screen_start() override;

  // The right side as the screens name it: the second person's name, or "Player Ai".
  const std::string& right_name() const;
  // The side's name, money and stock: 0 the player's, 1 the right side's (its stock only
  // for a second person: the computer's is enemy_per).
  const std::string& name_of(int side) const { return side == 1 ? right_name() : name; }
  double& money_of(int side) { return side == 1 ? money2 : money; }
  AmmoMap* ammo_of(int side);

  // The match log's first line about this match, once: "match_start" with each side's
  // driver, name and colour. The battle, the results and the store each ask for it as
  // they open, so a match opened straight on one of them has it too.
  void announce();

 private:
  bool announced_ = false;
};

// Who the command line asks the right tank to be played by (--opponent): the setup starts
// on it, and a match opened straight on the battle, the results or the store plays it.
struct OpponentPreset {
  Opponent opponent = Opponent::computer;
  bool given = false;  // named on the command line: the setup opens on it, not on its memory
};
inline OpponentPreset& opponent_preset(Game& game) { return game.state<OpponentPreset>(); }

// The people of a match opened straight away, as the command line names them (--name,
// --colour, --name2, --colour2); with `online` (--online-match) it is an online duel's
// match, which also takes its rounds and wind from here. Each device of the duel and the
// server's replay open it so.
struct MatchPreset {
  std::optional<std::string> name, name2;
  std::optional<Color> colour, colour2;
  bool online = false;
  int rounds = 3, wind = 0;
};
inline MatchPreset& match_preset(Game& game) { return game.state<MatchPreset>(); }

// A match for a screen opened on its own (the command line's --screen, tools, tests): a
// controller with its defaults and the preset opponent, at (x, y).
cannoncontroller* open_match_here(Game& game, double x, double y);

// The match's controller, or null outside a match.
cannoncontroller* match_controller(Game& game);
// The right tank is played by a second person (not by the computer) in this match.
bool person_opponent(Game& game);
// The match is an online duel's: its two people play it on two devices.
bool online_match(Game& game);

}  // namespace korv
