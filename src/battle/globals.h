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
  int windspeed = 0;    // -10..10; a shell drifts windspeed / 40 px per frame
  int wind = 0;         // wind switched on
  int dif = 1;          // computer difficulty: 0 Easy, 1 Mediu, 2 Hard
  int win = 0;          // last round: 0 none or both, 1 player, 2 computer
  double worldGravity = 0.04;
  Handle creator = noone;  // the match controller
  Handle buyer = noone;    // the account buying in the store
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
inline Globals& globals(const Instance& i) { return i.game().state<Globals>(); }

}  // namespace korv
