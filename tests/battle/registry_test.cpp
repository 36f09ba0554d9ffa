// The weapon registry and the player's ammunition.
#include <gtest/gtest.h>

#include "arsenal/registry.h"
#include "battle_fixture.h"

using namespace korv;
using korv::testing::Battle;

// The order matters beyond the store, since nextweapon and prevweapon walk it and wrap from "frog"
// to "ss".
TEST(Registry, HoldsTheThirtyTwoWeaponsInStoreOrder) {
  Battle b;
  const auto& w = b.g().weapons;
  ASSERT_EQ(w.size(), 32u);
  EXPECT_EQ(w.front(), "ss");
  EXPECT_EQ(w.back(), "frog");
  auto cr = lookupweapon(b.game(), "cr");
  ASSERT_TRUE(cr);
  EXPECT_EQ(cr->weapon_kind, "crazy_bouncy");
  EXPECT_EQ(cr->text, "Bounce Gun");
  EXPECT_EQ(cr->price, 400);
  EXPECT_FALSE(lookupweapon(b.game(), "up-ss"));
  initweapons(b.game());  // rebuilding gives the same table
  EXPECT_EQ(b.g().weapons.size(), 32u);
}

TEST(Registry, StartingStockAndSpending) {
  Battle b;
  Game& g = b.game();
  EXPECT_EQ(getammo(g, "ss").text(), "Inf");
  EXPECT_EQ(getammo(g, "sn"), Ammo::of(1));
  EXPECT_EQ(getammo(g, "fs"), Ammo::of(0));
  // The tank holds the controller's map, not a copy.
  EXPECT_EQ(b.player()->ammo(), &b.ctl().ammo);

  EXPECT_TRUE(hasammo(g, "sn", 1));
  EXPECT_TRUE(modammo(g, "sn", -1));
  EXPECT_EQ(getammo(g, "sn"), Ammo::of(0));
  EXPECT_FALSE(hasammo(g, "sn", 1));
  // Spending from an empty stock is refused and leaves 0, never -1. Unlimited stock accepts any
  // change and stays unlimited.
  EXPECT_FALSE(modammo(g, "sn", -1));
  EXPECT_EQ(getammo(g, "sn"), Ammo::of(0));
  EXPECT_TRUE(modammo(g, "ss", -1));
  EXPECT_TRUE(modammo(g, "ss", 5));
  EXPECT_EQ(getammo(g, "ss"), Ammo::unlimited());
  EXPECT_TRUE(hasammo(g, "ss", 1000));
}

TEST(Registry, StepSearchesSkipEmptyStockAndWrap) {
  Battle b;
  Game& g = b.game();
  EXPECT_EQ(nextweapon(g, "ss"), "ts");
  EXPECT_EQ(nextweapon(g, "ts"), "mg");   // "fs" has none
  EXPECT_EQ(nextweapon(g, "frog"), "ss");
  EXPECT_EQ(prevweapon(g, "ss"), "bm");   // the last weapon in the list that has stock
  // An unknown id is no error: the search yields the first weapon in the list.
  EXPECT_EQ(nextweapon(g, "nonsense"), "ss");
  modammo(g, "sn", -1);
  EXPECT_EQ(nextweapon(g, "sb2"), "bm");  // "sn" is spent
  // With only "ss" left, both searches go once round the list and must come back to their start
  // rather than loop or return an empty weapon.
  for (auto& [id, a] : b.ctl().ammo)
    if (id != "ss") a = Ammo::of(0);
  EXPECT_EQ(nextweapon(g, "ss"), "ss");
  EXPECT_EQ(prevweapon(g, "ss"), "ss");
}

TEST(Registry, TheStoreBuysIntoTheBuyersMap) {
  Battle b;
  Game& g = b.game();
  g.add_screen("store", [](Game&) {});
  g.goto_screen("store");
  // goto_screen only requests the change; the step carries it out.
  b.t.step(1);
  // In the store the stock is found through buyer, not through a tank. creator is the controller's
  // handle, so the two rounds land in its map, which began with none.
  b.g().buyer = b.g().creator;
  EXPECT_TRUE(modammo(g, "fs", 2));
  EXPECT_EQ(b.ctl().ammo["fs"], Ammo::of(2));
  EXPECT_EQ(getammo(g, "fs"), Ammo::of(2));
}
