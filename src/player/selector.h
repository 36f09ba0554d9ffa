// The weapon selector: a pop-up list of the weapons the person at the controls owns rounds
// of (their own stock), six rows at a time with icon, name and stock, scrolled by the zones
// of its right-hand column or the up and down arrow keys. A pick or a touch outside closes
// it; while it is open touches do not aim the tank. Beside the "Weapons" button, two step
// keys offer the same choice without the list.
#pragma once
#include <string>
#include <vector>

#include "player/person_driver.h"
#include "runtime/instance.h"

namespace korv {

class weapon_selector : public aim_blocker {
 public:
  static constexpr int kRowHeight = 36;
  static constexpr int kWidth = 380, kListWidth = 320, kHeight = 216;

  std::vector<std::string> available;  // weapon ids on offer, in registry order
  int max_shown = 6;
  int scroll = 0;  // index in `available` of the first visible row

  void on_create() override;
  void on_step() override;
  void on_draw() override;

  int count() const { return static_cast<int>(available.size()); }
  int rows() const { return count() < max_shown ? count() : max_shown; }

 private:
  void scroll_up();
  void scroll_down();
};

// Weapon step keys: the previous and the next weapon with stock.
class up_weapon : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};
class down_weapon : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// The icon frame of `spr_weapons` for a weapon id (0, the single shell, for unknown ids).
int weapon_icon(const std::string& id);

}  // namespace korv
