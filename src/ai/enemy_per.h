// The computer's arsenal for one match: one stock count per weapon, apart from the
// player's ammunition. Persistent from the first battle of a match to its end; at the
// start of every store visit it goes shopping (enemy_shop).
#pragma once
#include <string>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class enemy_per : public Instance {
 public:
  int ssa = 999;  // single shot: unlimited in practice, never reduced
  int tsa = 5, fsa = 0, mga = 3, rua = 0, rda = 2, cba = 0, foba = 0, cla = 2, cl2a = 0, fba = 0, gba = 0,
      fia = 0, fi2a = 0, fla = 0, snoa = 0, rba = 2, snwa = 0, lb2a = 0, aba = 0, sba = 0, sb2a = 3,
      sb3a = 0, bba = 0, cra = 0, bb2a = 0, sna = 1, bma = 2, bm2a = 0;
  Handle match = noone;  // the match controller this stock belongs to

  void on_create() override;
  void on_screen_start() override;  // shops when the store opens
  void on_draw() override {}

  // The stock field of a weapon id, or null for the weapons the computer never owns.
  int* stock(const std::string& id);
};

// One of the 31 draw slots of the computer's weapon choice: slots 0, 1 and 30 are the
// single shot, 2 to 29 one weapon each.
struct EnemySlot {
  const char* id;    // weapon id
  const char* kind;  // projectile kind the computer launches
  int enemy_per::*field;
};
inline constexpr int kEnemySlots = 31;
const EnemySlot& enemy_slot(int s);

// The match's record: the one there, or a new one with the starting stock when there is
// none or the one there belongs to an earlier match controller. Any point before the
// computer's first shot or the first store visit is early enough to make it, since until
// then the stock is the starting stock anyway.
enemy_per& enemy_record(Game& game);
// Ends the record with its match (results screen, exit confirmation, pause menu).
void discard_enemy_record(Game& game);

}  // namespace korv
