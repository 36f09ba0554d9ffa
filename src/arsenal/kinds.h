// Projectile kinds by name: how a weapon's `weapon_kind` text becomes a created instance.
// Each weapon family registers its kinds in install_weapon_kinds (kinds.cpp), one line per
// family: `register_<family>_kinds(table)`, declared in that family's header.
//
// A name that no family has registered yet is launched as a plain shell (`stand_in_shell`,
// a single_shot that remembers which kind it stands in for), so every weapon of the
// registry can be fired while its family is still being built; the "shot" trace event
// then says "stand_in": true.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "runtime/game.h"

namespace korv {

// Creates one instance of a kind at (x, y) and gives it back.
using SpawnFn = std::function<Instance*(Game&, double x, double y)>;

class KindTable {
 public:
  void add(const std::string& name, SpawnFn fn) { fns_[name] = std::move(fn); }
  template <class K>
  void add(const std::string& name) {
    add(name, [](Game& g, double px, double py) -> Instance* { return g.create<K>(px, py); });
  }
  const SpawnFn* find(const std::string& name) const {
    auto it = fns_.find(name);
    return it == fns_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, SpawnFn> fns_;
};

// Fills the table with every kind the game can launch by name (kinds.cpp).
void install_weapon_kinds(KindTable& table);

// The one table of the program, filled on first use; read-only afterwards.
const KindTable& weapon_kinds();
// True when `name` has a real kind (false: it would be launched as a stand-in).
bool kind_registered(const std::string& name);
// Creates an instance of the named kind at (x, y); a stand-in shell for an unknown name.
Instance* spawn_kind(Game& game, const std::string& name, double x, double y);

}  // namespace korv
