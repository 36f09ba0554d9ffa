// The weapon registry and the ammunition operations. The registry (the globals `weapons`,
// `weapon_types`, `weapon_text`, `weapon_price`) is the one table of the 32 purchasable
// weapons: id, projectile kind, display name, price. The ammunition maps say how many
// rounds of each id a side owns; "Inf" (Ammo::unlimited) is never changed by any operation.
//
// Which map an operation uses:
// - hasammo: that of the tank the control bar acts for (its person's stock, the match's);
// - modammo, getammo: the buyer's (`buyer`, the match controller, and `buyer_side`) while
//   the store screen is active, that tank's otherwise.
// Without such a map (no tank, no buyer) hasammo and modammo answer false and getammo 0.
#pragma once
#include <optional>
#include <string>

#include "arsenal/ammo.h"
#include "runtime/game.h"

namespace korv {

// One registry row, under the names callers keep the values by.
struct WeaponRow {
  std::string type;         // the weapon id, e.g. "ss"
  std::string weapon_kind;  // the projectile kind launched, e.g. "single_shot"
  std::string text;         // display name, e.g. "Single Shot"
  int price = 0;
};

// Rebuilds the registry: new list and maps, the 32 rows in order through addwep.
void initweapons(Game& game);
// Appends one row to the registry.
void addwep(Game& game, const std::string& id, const std::string& kind, const std::string& name, int price);
// The row of `id`; nothing for an id that is not registered.
std::optional<WeaponRow> lookupweapon(Game& game, const std::string& id);
// Builds the registry and gives `ammo` a fresh map: every id 0, then the starting stock
// ("ss" Inf, "ts" 5, "bm" 2, "cl" 2, "mg" 3, "rd" 2, "sb2" 3, "rb" 2, "sn" 1).
void initammo(Game& game, AmmoMap& ammo);
// True when the controlled tank's stock of `id` is "Inf" or at least `amount`.
bool hasammo(Game& game, const std::string& id, int amount);
// Changes a stock by `amount`; refuses (false, no change) to spend more than there is.
// "Inf" answers true and stays "Inf".
bool modammo(Game& game, const std::string& id, int amount);
// The stored stock of `id`, unchanged.
Ammo getammo(Game& game, const std::string& id);
// The next / previous id in list order, wrapping, whose stock (controlled tank's) is not 0
// and that does not begin with "up-". From an unregistered id the search starts at the
// front. Gives `id` back when nothing else has stock, "ss" when there is no tank.
std::string nextweapon(Game& game, const std::string& id);
std::string prevweapon(Game& game, const std::string& id);

// The map the operations above use right now (see the top of this file), or null.
AmmoMap* active_ammo(Game& game);
// The map of the tank the control bar acts for (the player's in a match against the
// computer), or null when there is no such tank.
AmmoMap* tank_ammo(Game& game);

}  // namespace korv
