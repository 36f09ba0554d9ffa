// The store `store`: the 32 weapons on four pages of eight, a buy button per row, the
// buyer's name and money, and the battle button. The computer shops as the store opens
// (enemy_per reacts to the screen start). When a second person plays the right tank, the
// store serves the two people in turn, the player first: the battle button then reads
// "Next" and hands the store over (store_handover), and the second person's goes on to
// the battle.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

void build_store(Game& game);

// The store controller: rebuilds the registry, shows page 1, and switches pages when a
// tab at the left edge is pressed. Its position is the origin of every page it builds.
class store_control : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override {}
  int shown_page() const;
  // Shows page n (1..4) afresh, with its origin at the controller's position.
  void show_page(int n);
};

// A page controller: at creation it builds the page's 24 row objects relative to its
// position and points `buyer` at the match controller; it draws the page's art.
class store_controller : public Instance {
 public:
  int page() const { return page_; }
  void on_create() override;
  void on_draw() override;

 protected:
  explicit store_controller(int page) : page_(page) {}

 private:
  int page_;
  std::vector<std::string> names_;  // the rows' weapons, as the page writes them
};
template <int N>
class store_page : public store_controller {
 public:
  store_page() : store_controller(N) {}
};
using store_controller1 = store_page<1>;
using store_controller2 = store_page<2>;
using store_controller3 = store_page<3>;
using store_controller4 = store_page<4>;

// Builds page n (1..4) with its origin at (x, y).
void build_store_page(Game& game, int n, double x, double y);

// --- one row: price, buy button, stock ---

class store_pricelabel : public Instance {
 public:
  std::optional<double> price;  // none: the weapon is not for sale
  void on_draw() override;
};

class store_button : public Instance {
 public:
  std::string id;
  std::optional<double> price;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  // "button_notok" when the price is above the buyer's money, else "button_buy"; none
  // (null) while no buyer is set or for a weapon that is not for sale.
  const char* face() const;
};

class store_ammolabel : public Instance {
 public:
  std::string id;
  void on_draw() override;
};

// --- the side panels ---

// The buyer's name and money, at (644, 50).
class store_player : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

// On to the next battle; while the player shops before a second person, on to them.
class battle : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;  // frame 0 "Battle", frame 1 "Next"
};

// The hand-over to the second person's shopping: their name and money, and a key to start.
// The store already serves them (`buyer_side` 1); while the panel is up, presses reach
// nothing beneath it.
class store_handover : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The store serves the player now and a second person after them.
bool serving_first_of_two(Game& game);

// The store-page panel, anchored at the screen centre: a press on its link opens the
// game's page in the platform's application store, a release on "close" closes it. It
// shows on the first store visit of a run; while it is open, presses inside it reach
// nothing beneath.
class fullbuy : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
  bool covers(double px, double py) const;

 private:
  void open_store_page();
};

}  // namespace korv
