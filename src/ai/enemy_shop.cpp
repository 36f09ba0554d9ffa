#include "ai/enemy_shop.h"

#include <cmath>
#include <initializer_list>

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "between_rounds/buy.h"

namespace korv {

namespace {

// One purchase line: a round of `id` when money2 is strictly above its price.
void line(enemy_per& rec, cannoncontroller& cc, const char* id) {
  Game& game = rec.game();
  auto row = lookupweapon(game, id);
  int* stock = rec.stock(id);
  if (!row || !stock) return;
  double price = row->price;
  if (!(cc.money2 > price)) return;
  givepoints1(game, -price, cc.id(), "buy");
  ++*stock;
  trace_buy(game, "money2", id, price, cc.money2);
}

void lines(enemy_per& rec, cannoncontroller& cc, std::initializer_list<const char*> ids) {
  for (const char* id : ids) line(rec, cc, id);
}

}  // namespace

void enemy_shop(enemy_per& rec, int group, int pick) {
  auto* cc = rec.game().first<cannoncontroller>();
  if (!cc) return;
  if (globals(rec.game()).weapons.empty()) initweapons(rec.game());
  switch (group / 5) {
    case 0: lines(rec, *cc, {"ts", "ru", "fob", "fi", "bb2"}); break;
    case 1: lines(rec, *cc, {"fs", "mg", "cl", "sb", "bm"}); break;
    case 2: lines(rec, *cc, {"rd", "cl2", "fi2", "rb", "sb2"}); break;
    case 3: lines(rec, *cc, {"sno", "fl", "sb3", "snw", "bm"}); break;
    case 4: lines(rec, *cc, {"fb", "gb", "bb", "sb3"}); break;
    default: break;  // group 25: nothing from the first table
  }
  static constexpr const char* kDear[] = {"cb", "lb2", "sn"};
  if (pick >= 0 && pick <= 2) line(rec, *cc, kDear[pick]);
  lines(rec, *cc, {"bm2", "ab", "cr"});
}

void enemy_shop(enemy_per& rec) {
  Random& r = rec.game().rng();
  // round(u(n)) on purpose: the end values are half as likely, which sets the chances of
  // the first and last groups (18 % and 2 %) and of the dear weapons (25/50/25 %).
  int group = static_cast<int>(std::lround(r.u(25)));
  int pick = static_cast<int>(std::lround(r.u(2)));
  enemy_shop(rec, group, pick);
}

}  // namespace korv
