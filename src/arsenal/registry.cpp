/*
 * Fills the shared weapon table and runs every stock question against an ammunition map that is
 * looked up afresh on each call. The table is one ordered id list plus three maps keyed by the
 * same ids, so the order lives only in the list. initammo rebuilds the table before it fills a
 * stock map, because the ids it zeroes come from that list. Stepping and hasammo read the
 * controlled tank's map, while getammo and modammo go through active_ammo, so on the store screen
 * the two groups can be looking at different stocks.
 */
#include "arsenal/registry.h"

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"

namespace korv {

namespace {

struct Row {
  const char* id;
  const char* kind;
  const char* name;
  int price;
};

// The store's order. Note the crossed names of "cr" and "bb2": they are the game's own.
constexpr Row kRows[] = {
    {"ss", "single_shot", "Single Shot", 0},
    {"ts", "tree_shot", "Tree Shot", 150},
    {"fs", "five_shot", "Five Shoot", 200},
    {"mg", "machine_gunt", "Machine Gun", 400},
    {"ru", "RollerUp", "Roller Up", 150},
    {"rd", "RollerDown", "Roller Down", 150},
    {"cb", "color_bomb", "Color Bomb", 850},
    {"fob", "fountain_bomb", "Fountain", 600},
    {"cl", "cluster_bomb", "Cluster", 200},
    {"cl2", "cluster2_bomb", "Cluster Bomb", 250},
    {"fb", "firework_bomb", "Firework Bomb", 250},
    {"gb", "grenade_bomb", "Grenade", 250},
    {"fi", "fire_bomb", "Fire Bomb", 400},
    {"fi2", "fire2_bomb", "Fire Bomb II", 450},
    {"fl", "flare_bomb", "Flare Bomb", 200},
    {"sno", "supernova1", "Supernova", 250},
    {"rb", "rain_bomb", "Rain Bomb", 400},
    {"snw", "snow_bomb", "Snow Bomb", 400},
    {"lb2", "lightning2_bomb", "Lightning", 600},
    {"ab", "acid_bomb", "Acid Bomb", 450},
    {"sb", "splitter_bomb", "Splitter Bomb", 200},
    {"sb2", "splitter2_bomb", "Splitter Tree", 200},
    {"sb3", "super_splitter", "Super Splitter", 300},
    {"bb", "bouncy_bomb", "Bounce Bomb", 500},
    {"cr", "crazy_bouncy", "Bounce Gun", 400},
    {"bb2", "bounce2bomb", "Crazy Bounce", 250},
    {"sn", "small_nuke", "Smale Nuke", 600},
    {"bm", "bomb_mirv", "Mirv", 200},
    {"bm2", "bomb_mirv2", "Mirv Missile", 600},
    {"nb", "napalm_bomb", "Napalm Bomb", 600},
    {"fb2", "firework2_bomb", "Volcano Bomb", 300},
    {"frog", "frog_bomb", "Frog Bomb", 250},
};

// rfind with position 0 can match only at the very start, so "up-x" is skipped and "x-up-" is not.
bool skipped(const std::string& id) { return id.rfind("up-", 0) == 0; }

// One step search: from `id` in direction `step` (+1 / -1), wrapping.
std::string step_search(Game& game, const std::string& id, int step) {
  const auto& list = globals(game).weapons;
  AmmoMap* ammo = tank_ammo(game);
  if (list.empty()) return id;
  const int n = static_cast<int>(list.size());
  int start = -1;
  // The loop runs on after a match, so an id listed twice counts from its last position.
  for (int i = 0; i < n; ++i)
    if (list[static_cast<std::size_t>(i)] == id) start = i;
  // From an unknown id the search begins at the front of the list.
  int i = start >= 0 ? start : (step > 0 ? n - 1 : 0);
  // The index moves before each test, so n rounds visit every other id first and the starting one
  // last. With 32 ids, an unknown id going forward starts at 31 and tests 0 first; going backward
  // it starts at 0 and tests 31 first.
  for (int k = 0; k < n; ++k) {
    // C++ keeps the sign of a remainder: from 0 stepping back, -1 % 32 is -1, and adding n before
    // the second % gives 31.
    i = ((i + step) % n + n) % n;
    const std::string& cand = list[static_cast<std::size_t>(i)];
    if (skipped(cand)) continue;
    if (!ammo) return "ss";
    auto it = ammo->find(cand);
    if (it != ammo->end() && it->second.has_stock()) return cand;
  }
  return id;
}

}  // namespace

// All four containers are emptied first; without that a second call would append every id to the
// list again.
void initweapons(Game& game) {
  Globals& g = globals(game);
  g.weapons.clear();
  g.weapon_types.clear();
  g.weapon_text.clear();
  g.weapon_price.clear();
  for (const Row& r : kRows) addwep(game, r.id, r.kind, r.name, r.price);
}

// Writes all four containers together, which lookupweapon relies on. A repeated id overwrites its
// map entries but gains a second place in the list.
void addwep(Game& game, const std::string& id, const std::string& kind, const std::string& name, int price) {
  Globals& g = globals(game);
  g.weapons.push_back(id);
  g.weapon_types[id] = kind;
  g.weapon_text[id] = name;
  g.weapon_price[id] = price;
}

std::optional<WeaponRow> lookupweapon(Game& game, const std::string& id) {
  Globals& g = globals(game);
  auto k = g.weapon_types.find(id);
  if (k == g.weapon_types.end()) return std::nullopt;
  // operator[] would insert an empty text or a zero price for a missing id; the find above and
  // addwep's joint writes keep that from happening.
  return WeaponRow{id, k->second, g.weapon_text[id], g.weapon_price[id]};
}

void initammo(Game& game, AmmoMap& ammo) {
  initweapons(game);
  ammo.clear();
  // Zeroes go in before the starting stock below; in the other order they would wipe it.
  for (const std::string& id : globals(game).weapons) ammo[id] = Ammo::of(0);
  ammo["ss"] = Ammo::unlimited();
  ammo["ts"] = Ammo::of(5);
  ammo["bm"] = Ammo::of(2);
  ammo["cl"] = Ammo::of(2);
  ammo["mg"] = Ammo::of(3);
  ammo["rd"] = Ammo::of(2);
  ammo["sb2"] = Ammo::of(3);
  ammo["rb"] = Ammo::of(2);
  ammo["sn"] = Ammo::of(1);
}

AmmoMap* tank_ammo(Game& game) {
  tank_body* t = controlled_body(game);
  return t ? t->ammo() : nullptr;
}

AmmoMap* active_ammo(Game& game) {
  // In the store a missing buyer gives null; there is no fallback to the tank's map.
  if (game.screen() == "store") {
    auto* c = game.find_as<cannoncontroller>(globals(game).buyer);
    return c ? c->ammo_of(globals(game).buyer_side) : nullptr;
  }
  return tank_ammo(game);
}

bool hasammo(Game& game, const std::string& id, int amount) {
  AmmoMap* ammo = tank_ammo(game);
  if (!ammo) return false;
  auto it = ammo->find(id);
  if (it == ammo->end()) return false;
  return it->second.inf || it->second.n >= amount;
}

bool modammo(Game& game, const std::string& id, int amount) {
  AmmoMap* ammo = active_ammo(game);
  if (!ammo) return false;
  // operator[] adds an entry for an id the map lacks, even when the spend is then refused.
  Ammo& a = (*ammo)[id];
  if (a.inf) return true;
  // With 2 in stock, -3 is refused and -2 leaves 0. Positive amounts have no upper limit here.
  if (amount < 0 && -amount > a.n) return false;
  a.n += amount;
  return true;
}

Ammo getammo(Game& game, const std::string& id) {
  AmmoMap* ammo = active_ammo(game);
  if (!ammo) return Ammo::of(0);
  auto it = ammo->find(id);
  return it == ammo->end() ? Ammo::of(0) : it->second;
}

std::string nextweapon(Game& game, const std::string& id) { return step_search(game, id, +1); }
std::string prevweapon(Game& game, const std::string& id) { return step_search(game, id, -1); }

}  // namespace korv
