// The computer's own arsenal: which weapon it fires, what it spends, what it buys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ai/enemy_per.h"
#include "ai/enemy_shop.h"
#include "ai/enemy_weapon.h"
#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "support/test_game.h"

namespace korv {
namespace {

using testing::TestGame;

// Every stock field with its weapon id, in slot order (the single shot once).
std::map<std::string, int> stocks(enemy_per& r) {
  // Copies the counts through each slot's pointer to member, so later shots or purchases don't
  // change the map; tests compare a copy taken before with one taken after.
  std::map<std::string, int> m;
  for (int s = 0; s < kEnemySlots; ++s) m[enemy_slot(s).id] = r.*enemy_slot(s).field;
  return m;
}

// The single shot holds two of ten equal chances and the eight other weapons one each: 0.2 + 8 x
// 0.1 = 1.
TEST(EnemyWeapon, SingleShotIsTwiceAsLikelyAsEachOtherStockedWeapon) {
  TestGame t(7);
  enemy_per& rec = enemy_record(*t);
  // The starting stock's nine weapons, kept from running out.
  for (const char* id : {"ts", "mg", "rd", "cl", "rb", "sb2", "sn", "bm"}) *rec.stock(id) = 1000000;
  std::map<std::string, int> seen;
  // Over 200000 draws a share of 0.2 has a standard deviation of about 0.0009, so the tolerance of
  // 0.006 leaves ample room for chance.
  const int draws = 200000;
  for (int i = 0; i < draws; ++i) ++seen[enemy_weapon(*t)];
  EXPECT_NEAR(seen["single_shot"] / double(draws), 0.2, 0.006);
  for (const char* kind : {"tree_shot", "machine_gune", "RollerDown", "cluster_bomb", "rain_bomb", "splitter2_bomb",
                           "small_nuke", "bomb_mirv"})
    EXPECT_NEAR(seen[kind] / double(draws), 0.1, 0.005) << kind;
  EXPECT_EQ(seen.size(), 9u);  // nothing without stock
  EXPECT_EQ(rec.ssa, 999);
}

TEST(EnemyWeapon, SpendsExactlyItsStockThenKeepsFiringSingleShots) {
  TestGame t(3);
  enemy_per& rec = enemy_record(*t);
  // Taken before the first draw, because enemy_weapon lowers the record as it chooses.
  std::map<std::string, int> start = stocks(rec);
  std::map<std::string, int> fired;
  for (int i = 0; i < 3000; ++i) ++fired[enemy_weapon(*t)];
  EXPECT_EQ(fired["tree_shot"], start["ts"]);
  EXPECT_EQ(fired["machine_gune"], start["mg"]);  // the computer's own machine gun
  EXPECT_EQ(fired["small_nuke"], 1);
  for (auto& [id, n] : stocks(rec)) EXPECT_EQ(n, id == "ss" ? 999 : 0) << id;
  // With every other stock at 0, the single shot is the only choice left.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(enemy_weapon(*t), "single_shot");
}

TEST(EnemyRecord, ANewMatchStartsFromTheStartingStock) {
  TestGame t;
  t->create<cannoncontroller>(0, 0);
  enemy_per& first = enemy_record(*t);
  // Differs from the starting 5, so the check after the restart can't pass on a record carried
  // over from the old match.
  first.tsa = 0;
  EXPECT_EQ(&enemy_record(*t), &first);  // one record per match
  t->destroy_all<cannoncontroller>();
  t->create<cannoncontroller>(0, 0);
  t.step();
  EXPECT_EQ(enemy_record(*t).tsa, 5);
  EXPECT_EQ(t->count<enemy_per>(), 1);
}

// A game with a controller, its enemy record and a log of traced lines. The listener holds `this`,
// so a fixture must stay where it was built.
struct ShopFixture {
  TestGame t;
  cannoncontroller* cc;
  enemy_per* rec;
  std::vector<std::string> events;
  ShopFixture() {
    cc = t->create<cannoncontroller>(0, 0);
    rec = &enemy_record(*t);
    initweapons(*t);
    // Attached last, so the counts of events leave out whatever the set-up traced.
    t->trace().listen([this](const std::string& line) { events.push_back(line); });
  }
};

TEST(EnemyShop, BuysOnlyWhenMoneyIsStrictlyAbovePrice) {
  struct Case { double money2; int tsa; double left; };
  // Each case gets a new fixture, so no purchase carries over. 150.5 - 150 leaves 0.5, while
  // exactly 150 buys nothing.
  for (Case c : {Case{150, 5, 150}, Case{150.5, 6, 0.5}, Case{149, 5, 149}}) {
    ShopFixture f;
    f.cc->money2 = c.money2;
    enemy_shop(*f.rec, 0, 0);  // group 0: "ts" 150 first, everything else dearer
    EXPECT_EQ(f.rec->tsa, c.tsa) << c.money2;
    EXPECT_DOUBLE_EQ(f.cc->money2, c.left) << c.money2;
  }
}

// Of 1200, 1000 goes on three bombs: 250 for "fb" and 750 for the other two together.
TEST(EnemyShop, WorkedExampleAndTheBoughtBombJoinsTheChoice) {
  ShopFixture f;
  f.cc->money2 = 1200;
  enemy_shop(*f.rec, 22, 1);
  EXPECT_EQ(f.rec->fba, 1);
  EXPECT_EQ(f.rec->gba, 1);
  EXPECT_EQ(f.rec->bba, 1);
  EXPECT_EQ(f.rec->sb3a, 0);  // 300 with 200 left
  EXPECT_EQ(f.rec->lb2a, 0);
  EXPECT_DOUBLE_EQ(f.cc->money2, 200);
  ASSERT_EQ(f.events.size(), 6u);  // a "money" and a "buy" line per purchase
  EXPECT_NE(f.events[0].find("\"reason\":\"buy\""), std::string::npos);
  EXPECT_NE(f.events[1].find("\"ev\":\"buy\",\"account\":\"money2\",\"weapon\":\"fb\",\"price\":250"),
            std::string::npos);
  bool bouncy = false;
  for (int i = 0; i < 5000 && !bouncy; ++i) bouncy = enemy_weapon(*f.t) == "bouncy_bomb";
  EXPECT_TRUE(bouncy);
}

// Nine rounds trace 18 lines: five from the group, one "sn" and the fixed three.
TEST(EnemyShop, RichComputerBuysAtMostNineRoundsAndNeverTheForbiddenOnes) {
  ShopFixture f;
  f.cc->money2 = 1e9;
  enemy_shop(*f.rec, 3, 2);  // group 0..4, then "sn", then the fixed three
  std::map<std::string, int> s = stocks(*f.rec);
  EXPECT_EQ(s["ts"], 6);
  EXPECT_EQ(s["bb2"], 1);
  EXPECT_EQ(s["sn"], 2);
  EXPECT_EQ(s["cb"], 0);
  EXPECT_EQ(s["bm2"] + s["ab"] + s["cr"], 3);
  EXPECT_EQ(f.rec->stock("nb"), nullptr);
  EXPECT_EQ(f.events.size(), 18u);
}

// Rounding gives the end values half a share. Of 25 parts, groups 0..4 get 4.5 (0.18), 20..24 get
// 5 (0.20) and 25 gets 0.5 (0.02).
TEST(EnemyShop, GroupAndDearWeaponChancesFollowTheRoundedDraws) {
  ShopFixture f;
  // Leaves 50 million for each of the 20000 runs.
  f.cc->money2 = 1e12;  // every line goes through: the rounds bought tell the draws
  const int runs = 20000;
  int first_group = 0, last_group = 0, fireworks = 0;
  std::map<std::string, int> dear;
  for (int i = 0; i < runs; ++i) {
    // Stock piles up from run to run, so only the difference shows what one run bought.
    std::map<std::string, int> before = stocks(*f.rec);
    enemy_shop(*f.rec);
    std::map<std::string, int> after = stocks(*f.rec);
    int rounds = 0;
    for (auto& [id, n] : after) rounds += n - before[id];
    first_group += after["bb2"] > before["bb2"];  // only group 0..4 buys it
    fireworks += after["fb"] > before["fb"];      // only group 20..24
    last_group += rounds == 4;                    // group 25: the dear weapon and the fixed three
    for (const char* id : {"cb", "lb2", "sn"}) dear[id] += after[id] > before[id];
  }
  EXPECT_NEAR(first_group / double(runs), 0.18, 0.01);
  EXPECT_NEAR(fireworks / double(runs), 0.20, 0.01);
  EXPECT_NEAR(last_group / double(runs), 0.02, 0.004);
  // A draw rounded to 0, 1 or 2 gives the middle value half the range and each end a quarter.
  EXPECT_NEAR(dear["cb"] / double(runs), 0.25, 0.01);
  EXPECT_NEAR(dear["lb2"] / double(runs), 0.50, 0.01);
  EXPECT_NEAR(dear["sn"] / double(runs), 0.25, 0.01);
}

}  // namespace
}  // namespace korv
