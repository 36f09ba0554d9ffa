/*
 * Builds the table that turns a kind name into a new projectile, and launches from it. The first
 * lookup fills it by running each listed family's registration once; later lookups only read it.
 */
#include "arsenal/kinds.h"

#include "arsenal/elements.h"
#include "arsenal/bouncers.h"
#include "arsenal/clusters.h"
#include "arsenal/fireworks.h"
#include "arsenal/fountain.h"
#include "arsenal/mirv.h"
#include "arsenal/rollers.h"
#include "arsenal/single_shot.h"
#include "arsenal/splitters.h"
#include "arsenal/volleys.h"

namespace korv {

void install_weapon_kinds(KindTable& table) {
  // add assigns by name, so if two families used the same name, the later call here would win.
  register_single_shot_kinds(table);
  register_element_kinds(table);
  register_volley_kinds(table);
  register_mirv_kinds(table);
  register_cluster_kinds(table);
  register_splitter_kinds(table);
  register_fountain_kinds(table);
  register_firework_kinds(table);
  register_roller_kinds(table);
  register_bouncer_kinds(table);
  // Each weapon family adds its line here.
}

const KindTable& weapon_kinds() {
  // Filled inside the initialiser, so the table can be const and no caller sees it half built.
  static const KindTable table = [] {
    KindTable t;
    install_weapon_kinds(t);
    return t;
  }();
  return table;
}

bool kind_registered(const std::string& name) { return weapon_kinds().find(name) != nullptr; }

Instance* spawn_kind(Game& game, const std::string& name, double x, double y) {
  if (const SpawnFn* fn = weapon_kinds().find(name)) return (*fn)(game, x, y);
  auto* s = game.create<stand_in_shell>(x, y);
  s->stands_for = name;
  return s;
}

}  // namespace korv
