/*
 * Holds the table that ties each draw slot to a weapon id, a projectile kind and a stock field,
 * and keeps one stock record per match. The weapon choice reads the table by slot number, while
 * the shop reaches the same fields by id through `stock`. Both change the counts in place, so a
 * round bought in the store is there for the next draw.
 */
#include "ai/enemy_per.h"

#include <array>

#include "ai/enemy_shop.h"
#include "battle/cannoncontroller.h"

namespace korv {

namespace {

// Position matters: the draw rounds a number from 0 to 30 to an index here, so moving a row to
// either end halves its chance.
constexpr std::array<EnemySlot, kEnemySlots> kSlots{{
    {"ss", "single_shot", &enemy_per::ssa},      {"ss", "single_shot", &enemy_per::ssa},
    {"ts", "tree_shot", &enemy_per::tsa},        {"fs", "five_shot", &enemy_per::fsa},
    {"mg", "machine_gune", &enemy_per::mga},     {"ru", "RollerUp", &enemy_per::rua},
    {"rd", "RollerDown", &enemy_per::rda},       {"cb", "color_bomb", &enemy_per::cba},
    {"fob", "fountain_bomb", &enemy_per::foba},  {"cl", "cluster_bomb", &enemy_per::cla},
    {"cl2", "cluster2_bomb", &enemy_per::cl2a},  {"fb", "firework_bomb", &enemy_per::fba},
    {"gb", "grenade_bomb", &enemy_per::gba},     {"fi", "fire_bomb", &enemy_per::fia},
    {"fi2", "fire2_bomb", &enemy_per::fi2a},     {"fl", "flare_bomb", &enemy_per::fla},
    {"sno", "supernova1", &enemy_per::snoa},     {"rb", "rain_bomb", &enemy_per::rba},
    {"snw", "snow_bomb", &enemy_per::snwa},      {"lb2", "lightning2_bomb", &enemy_per::lb2a},
    {"ab", "acid_bomb", &enemy_per::aba},        {"sb", "splitter_bomb", &enemy_per::sba},
    {"sb2", "splitter2_bomb", &enemy_per::sb2a}, {"sb3", "super_splitter", &enemy_per::sb3a},
    {"bb", "bouncy_bomb", &enemy_per::bba},      {"cr", "crazy_bouncy", &enemy_per::cra},
    {"bb2", "bounce2bomb", &enemy_per::bb2a},    {"sn", "small_nuke", &enemy_per::sna},
    {"bm", "bomb_mirv", &enemy_per::bma},        {"bm2", "bomb_mirv2e", &enemy_per::bm2a},
    {"ss", "single_shot", &enemy_per::ssa},
}};

// Without a controller this gives `noone`, which still matches a record made in that same state.
Handle controller_id(Game& game) {
  auto* c = match_controller(game);
  return c ? c->id() : noone;
}

}  // namespace

// An index outside 0 to 30 falls back to slot 0, the single shot, whose stock is never spent.
const EnemySlot& enemy_slot(int s) {
  if (s < 0 || s >= kEnemySlots) s = 0;
  return kSlots[static_cast<std::size_t>(s)];
}

void enemy_per::on_create() {
  persistent = true;
  match = controller_id(game());
}

void enemy_per::on_screen_start() {
  // Only the computer shops: a second person buys in the store as the player does.
  if (game().screen() == "store" && !person_opponent(game())) enemy_shop(*this);
}

// The repeated "ss" rows share one field, so stopping at the first match is enough.
int* enemy_per::stock(const std::string& id) {
  for (const EnemySlot& s : kSlots)
    if (id == s.id) return &(this->*s.field);
  return nullptr;
}

enemy_per& enemy_record(Game& game) {
  Handle m = controller_id(game);
  enemy_per* keep = nullptr;
  for (enemy_per* r : game.all<enemy_per>()) {
    if (!keep && r->match == m) keep = r;
    else r->destroy();  // left over from an earlier match, or a second one
  }
  return keep ? *keep : *game.create<enemy_per>(0, 0);
}

void discard_enemy_record(Game& game) { game.destroy_all<enemy_per>(); }

}  // namespace korv
