// Ammunition: how many rounds of a weapon a side owns, a whole number or unlimited ("Inf").
#pragma once
#include <map>
#include <string>

namespace korv {

struct Ammo {
  bool inf = false;
  int n = 0;
  static Ammo unlimited() { return Ammo{true, 0}; }
  static Ammo of(int count) { return Ammo{false, count}; }
  bool has_stock() const { return inf || n != 0; }
  // "Inf" or the number, as the HUD and the store show it.
  std::string text() const { return inf ? "Inf" : std::to_string(n); }
  bool operator==(const Ammo&) const = default;
};

// Weapon id -> stock. Every registered id has an entry.
using AmmoMap = std::map<std::string, Ammo>;

}  // namespace korv
