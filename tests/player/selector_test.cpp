// The weapon selector: its list from the stock, scrolling by zones and keys and their
// limits, picking and the closing rules, and the weapon step keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/turn.h"
#include "runtime/assets.h"
#include "player/controls.h"
#include "player/duel_fixture.h"
#include "player/selector.h"

namespace korv::testing {
namespace {

// The selector's panel is at (160, 188): rows of 36 px, the scroll column at x 480..540.
constexpr double kX = 160, kY = 188;
constexpr Spot kScrollUp{kX + 350, kY + 30}, kScrollDown{kX + 350, kY + 190}, kBetweenZones{kX + 350, kY + 100};
Spot row(int i) { return {kX + 150, kY + 36 * i + 18}; }

struct Open : Duel {
  weapon_selector* sel = nullptr;
  Open() {
    tap(kWeapons);
    sel = t->first<weapon_selector>();
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& id : sel->available) v.push_back(g().weapon_text.at(id));
    return v;
  }
};

TEST(Selector, ListsTheOwnedWeaponsInRegistryOrder) {
  Open o;
  ASSERT_NE(o.sel, nullptr);
  EXPECT_EQ(o.sel->x, kX);
  EXPECT_EQ(o.sel->y, kY);
  const std::vector<std::string> start = {"Single Shot", "Tree Shot",     "Machine Gun", "Roller Down", "Cluster",
                                          "Rain Bomb",   "Splitter Tree", "Smale Nuke",  "Mirv"};
  EXPECT_EQ(o.names(), start);
  EXPECT_EQ(o.sel->rows(), 6);
  EXPECT_EQ(o.plays("ui_beep"), 1);
}

TEST(Selector, ScrollsWithinItsLimits) {
  Open o;
  o.tap(kScrollUp);  // already at the top: the beep only
  EXPECT_EQ(o.sel->scroll, 0);
  for (int i = 0; i < 5; ++i) o.tap(kScrollDown);
  EXPECT_EQ(o.sel->scroll, 3);  // nine weapons: the last stands in the bottom row
  o.t.input.key(o.t->frame_count(), Key::Up);
  o.t.step();
  EXPECT_EQ(o.sel->scroll, 2);
  o.t.input.key(o.t->frame_count(), Key::Down);
  o.t.step();
  EXPECT_EQ(o.sel->scroll, 3);
  o.tap(kBetweenZones);  // the column between the zones does nothing
  EXPECT_EQ(o.sel->scroll, 3);
  EXPECT_TRUE(o.t->exists<weapon_selector>());
}

TEST(Selector, PickingARowSelectsItsWeaponAndCloses) {
  Open o;
  o.tap(kScrollDown);
  o.tap(row(5));  // "Splitter Tree" after one step down
  EXPECT_EQ(o.me().weapon, "sb2");
  EXPECT_FALSE(o.t->exists<weapon_selector>());
}

TEST(Selector, ClosingRules) {
  struct Case {
    Spot at;
    bool closes;
  };
  const Case cases[] = {
      {{kX + 150, kY + 220}, true},  // below the panel, under the list column
      {{kX - 5, kY + 50}, true},     // left of it
      {{kX + 390, kY + 50}, true},   // right of it
      {{kX + 150, kY - 4}, true},    // above it
      {kBetweenZones, false},
  };
  for (const Case& c : cases) {
    Open o;
    o.tap(c.at);
    EXPECT_EQ(o.t->exists<weapon_selector>(), !c.closes) << c.at.x << "," << c.at.y;
    EXPECT_EQ(o.me().weapon, "ss");
  }
}

TEST(Selector, FewWeaponsLeaveRowsEmptyAndNothingToScroll) {
  Duel d;
  for (auto& [id, stock] : *d.me().ammo())
    if (!stock.inf && id != "ts") stock = Ammo::of(0);
  d.tap(kWeapons);
  weapon_selector* sel = d.t->first<weapon_selector>();
  ASSERT_EQ(sel->count(), 2);
  d.t.step(30);  // the opening beep has ended
  d.tap(kScrollDown);
  EXPECT_EQ(sel->scroll, 0);
  EXPECT_EQ(d.plays("ui_beep"), 2);
  d.tap(row(3));  // below the last row, inside the panel: nothing
  EXPECT_TRUE(d.t->exists<weapon_selector>());
  d.tap(row(1));
  EXPECT_EQ(d.me().weapon, "ts");
}

TEST(Selector, ASpentWeaponIsGoneFromTheNextOpening) {
  Duel d;
  d.me().ammo()->at("sn") = Ammo::of(1);
  d.me().weapon = "sn";
  d.tap(kFire);
  d.t.step_until([&] { return ready(*d.t) && d.g().turn == 1; }, 3000);
  d.g().turn = 1;
  ASSERT_TRUE(ready(*d.t));
  d.tap(kWeapons);
  const auto& list = d.t->first<weapon_selector>()->available;
  EXPECT_EQ(std::find(list.begin(), list.end(), "sn"), list.end());
  EXPECT_EQ(list.size(), 8u);
}

TEST(Selector, OpensOnlyOnAQuietFieldAndBlocksTouchAiming) {
  Duel d;
  d.tap(kFire);
  d.tap(kWeapons);
  EXPECT_FALSE(d.t->exists<weapon_selector>());
  d.t.step_until([&] { return ready(*d.t); }, 3000);
  d.g().turn = 1;
  d.tap(kWeapons);
  ASSERT_TRUE(d.t->exists<weapon_selector>());
  d.tap(kWeapons);  // a second press does not open a second list
  EXPECT_LE(d.t->count<weapon_selector>(), 1);
  // A touch held near the tank, over the panel's left edge, leaves the aim alone.
  d.tap(kWeapons);
  ASSERT_TRUE(d.t->exists<weapon_selector>());
  const double angle = d.g().angle;
  d.t.input.touch_down(d.t->frame_count(), d.me().x + 100, d.me().y - 100);
  d.t.step(3);
  EXPECT_EQ(d.g().angle, angle);
}

TEST(WeaponKeys, StepThroughTheWeaponsInStock) {
  Duel d;
  d.tap(kNextWeapon);
  EXPECT_EQ(d.me().weapon, "ts");
  d.tap(kPrevWeapon);
  d.tap(kPrevWeapon);
  EXPECT_EQ(d.me().weapon, "bm");  // wraps to the last weapon with stock
  EXPECT_EQ(d.plays("ui_beep"), 3);
}

TEST(WeaponIcons, EveryRegisteredWeaponHasItsFrame) {
  Duel d;
  EXPECT_EQ(weapon_icon("ss"), 0);
  EXPECT_EQ(weapon_icon("fob"), 11);
  EXPECT_EQ(weapon_icon("fl"), 11);
  EXPECT_EQ(weapon_icon("frog"), 34);
  int nonzero = 0;
  for (const std::string& id : d.g().weapons) nonzero += weapon_icon(id) != 0;
  EXPECT_EQ(nonzero, 31);  // all but the single shot
  EXPECT_EQ(d.t->assets().sprite("spr_weapons")->frames, 35);
}

}  // namespace
}  // namespace korv::testing
