#include "ai/enemy_weapon.h"

#include <cmath>

#include "ai/enemy_per.h"

namespace korv {

std::string enemy_weapon(Game& game) {
  enemy_per& rec = enemy_record(game);
  for (;;) {
    // round(u(30)): the end slots 0 and 30 come up half as often; with slot 1 they make
    // the single shot twice as likely as any other stocked weapon.
    int s = static_cast<int>(std::lround(game.rng().u(30)));
    const EnemySlot& slot = enemy_slot(s);
    if (slot.field == &enemy_per::ssa) return slot.kind;  // always in stock, never spent
    int& stock = rec.*slot.field;
    if (stock <= 0) continue;
    --stock;
    return slot.kind;
  }
}

}  // namespace korv
