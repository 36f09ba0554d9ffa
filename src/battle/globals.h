// The match's shared values under the game's own names, read and written by every battle
// rule and by the screens between battles. One per Game: game.state<Globals>().
#pragma once
#include <map>
#include <string>
#include <vector>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

struct Globals {
  // Turn cycle: 1 while the player may act (or the computer's shot still flies), 0 while
  // the player's shot flies or the computer may act.
  int turn = 1;
  int aturn = 1;        // the turn arrow: 1 over the player's tank, 0 over the computer's
  int shootround = 0;   // shots by both sides in this battle
  double thealth = 100; // player tank health
  double ehealth = 100; // computer tank health
  double angle = 45;    // player turret angle, degrees
  double charge = 3;    // player shot speed, px per frame (shown x 12 as percent)
  double gun_x = 0, gun_y = 0;  // player muzzle pivot, set when the tank draws
  double dir = 100, pwr = 5.2;  // the computer's aim
  // A second person on the right tank has an aim and moves of their own, as `angle`,
  // `charge`, `move`, `move1` and `move2` are the left person's.
  struct Person2 {
    double angle = 135, charge = 3;
    double move = 3, move1 = 0, move2 = 0;
  } person2;
  int windspeed = 0;    // -10..10; a shell drifts windspeed / 40 px per frame
  int wind = 0;         // wind switched on
  int dif = 1;          // computer difficulty: 0 Easy, 1 Mediu, 2 Hard
  int win = 0;          // last round: 0 none or both, 1 player, 2 computer
  double worldGravity = 0.04;
  Handle creator = noone;  // the match controller
  Handle buyer = noone;    // the account buying in the store
  int buyer_side = 0;      // whose money and stock of it: 0 the left person's, 1 the right's
  double move = 3, move1 = 0, move2 = 0;  // moves left, remaining left / right move

  // The weapon registry, rebuilt whole by initweapons.
  std::vector<std::string> weapons;
  std::map<std::string, std::string> weapon_types;  // id -> projectile kind name
  std::map<std::string, std::string> weapon_text;   // id -> display name
  std::map<std::string, int> weapon_price;          // id -> price

  // Private to single weapons.
  double kontrol = 0, kontrol1 = 0, kontrol21 = 0, time = 0, index = 0;

  // Front end: sound volume, music switch, settings-screen icon.
  double globalses = 1;
  int globalmenuses = 1;
  int sound_image_index = 0;
  std::string BANNER_ID;
};

inline Globals& globals(Game& g) { return g.state<Globals>(); }

// What a person sets at the control bar for their tank, for the side 0 (left) or 1 (right):
// the left's under the game's own names, the right's in `person2`.
struct PersonControls {
  double& angle;   // turret angle, degrees
  double& charge;  // shot speed, px per frame (shown x 12 as power)
  double& move;    // moves left in this battle
  double& move1;   // px still to travel to the left
  double& move2;   // px still to travel to the right
};
inline PersonControls person_controls(Globals& g, int side) {
  if (side == 1) return {g.person2.angle, g.person2.charge, g.person2.move, g.person2.move1, g.person2.move2};
  return {g.angle, g.charge, g.move, g.move1, g.move2};
}
inline Globals& globals(const Instance& i) { return i.game().state<Globals>(); }

}  // namespace korv
