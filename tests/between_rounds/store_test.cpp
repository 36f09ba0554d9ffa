// The store: buying, page switching, the computer's shopping as it opens, autoplay's rule,
// and the two people it serves in turn when a second person plays the right tank.
#include <gtest/gtest.h>

#include "ai/enemy_per.h"
#include "arsenal/registry.h"
#include "battle/turn.h"
#include "between_rounds/autoplay.h"
#include "between_rounds/layout.h"
#include "frontend/config.h"
#include "match_fixture.h"
#include "runtime/services.h"

namespace korv {
namespace {

using testing::MatchFixture;

store_button* button_for(Game& g, const std::string& id) {
  for (store_button* b : g.all<store_button>())
    if (b->id == id) return b;
  return nullptr;
}

void press_button(MatchFixture& m, const std::string& id) {
  store_button* b = button_for(*m.t, id);
  ASSERT_NE(b, nullptr) << id;
  Box box = b->bbox();
  m.press((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

TEST(Store, MoneyEqualToThePriceBuysAndLessIsRefused) {
  struct Case {
    const char* id;
    double money;
    bool buys;
    double left;
    std::string stock_after;
  };
  for (Case c : {Case{"ts", 150, true, 0, "6"}, Case{"ts", 149.5, false, 149.5, "5"},
                 Case{"ss", 0, true, 0, "Inf"}}) {
    MatchFixture m;
    m.cc->money = c.money;
    m.open("store");
    EXPECT_STREQ(button_for(*m.t, c.id)->face(), c.buys ? "button_buy" : "button_notok") << c.id << c.money;
    press_button(m, c.id);
    EXPECT_DOUBLE_EQ(m.cc->money, c.left) << c.id << c.money;
    EXPECT_EQ(getammo(*m.t, c.id).text(), c.stock_after) << c.id << c.money;
    EXPECT_EQ(m.t.audio.count("play", "ui_beep"), c.buys ? 1 : 0);
    EXPECT_EQ(m.t.audio.count("play", "noammo"), c.buys ? 0 : 1);
    EXPECT_EQ(m.count_events("\"ev\":\"buy\",\"account\":\"money\""), c.buys ? 1 : 0);
  }
}

TEST(Store, RepeatedPressesBuyUntilTheMoneyRunsShort) {
  MatchFixture m;
  m.cc->money = 450;
  m.open("store");
  for (int i = 0; i < 4; ++i) press_button(m, "ts");
  EXPECT_EQ(getammo(*m.t, "ts").text(), "8");
  EXPECT_DOUBLE_EQ(m.cc->money, 0);
  EXPECT_EQ(m.t.audio.count("play", "noammo"), 1);
  EXPECT_STREQ(button_for(*m.t, "ts")->face(), "button_notok");
}

TEST(Store, TabsSwitchPagesAndTheShownTabOnlyBeeps) {
  MatchFixture m;
  m.open("store");
  ASSERT_EQ(m.t->first<store_controller>()->page(), 1);
  PressPoint tab3 = store_tab_point(3);
  m.press(tab3.x, tab3.y);
  m.t.step(30);
  auto* page = m.t->first<store_controller>();
  ASSERT_EQ(page->page(), 3);
  EXPECT_EQ(m.t->count<store_controller>(), 1);
  EXPECT_EQ(m.t->count<store_button>(), 8);
  EXPECT_EQ(m.t->count<store_pricelabel>() + m.t->count<store_ammolabel>(), 16);
  EXPECT_NE(button_for(*m.t, "rb"), nullptr);
  EXPECT_NE(button_for(*m.t, "bb"), nullptr);
  EXPECT_EQ(button_for(*m.t, "ss"), nullptr);
  EXPECT_EQ(globals(*m.t).buyer, m.cc->id());
  Handle shown = page->id();
  m.press(tab3.x, tab3.y);
  EXPECT_EQ(m.t->first<store_controller>()->id(), shown);
  EXPECT_EQ(m.t.audio.count("play", "ui_beep"), 2);
  m.t.step(30);
  m.press(20, 144);  // between two tabs
  m.press(50, 200);  // right of the tab strip
  EXPECT_EQ(m.t->first<store_controller>()->page(), 3);
  EXPECT_EQ(m.t.audio.count("play", "ui_beep"), 2);
}

TEST(Store, TheComputerShopsOnceAsTheStoreOpens) {
  // Its stock need not exist yet: a computer that never fired still shops.
  MatchFixture m(9);
  m.cc->money2 = 5000;
  m.open("store");
  // The dear weapon and the three fixed lines always go through at this money.
  int bought = m.count_events("\"ev\":\"buy\",\"account\":\"money2\"");
  EXPECT_GE(bought, 4);
  EXPECT_LT(m.cc->money2, 5000);
  double after = m.cc->money2;
  m.t.step(60);
  EXPECT_DOUBLE_EQ(m.cc->money2, after);
  EXPECT_EQ(m.t->count<enemy_per>(), 1);
}

TEST(Store, BattleButtonOpensTheNextBattle) {
  MatchFixture m;
  m.open("store");
  PressPoint p = store_battle_point();
  m.press(p.x, p.y);
  EXPECT_EQ(m.t->screen(), "room_game");
}

TEST(Store, AutoplaySpreadBuysWhatItLacksInRegistryOrder) {
  MatchFixture m;
  m.cc->money = 1200;
  m.open("store");
  EXPECT_EQ(autoplay_buy(*m.t, BuyRule::spread), 3);
  // "fs" 200, "ru" 150, "cb" 850: then nothing is affordable.
  EXPECT_EQ(getammo(*m.t, "fs").text(), "1");
  EXPECT_EQ(getammo(*m.t, "ru").text(), "1");
  EXPECT_EQ(getammo(*m.t, "cb").text(), "1");
  EXPECT_DOUBLE_EQ(m.cc->money, 0);
}

struct RecordingLinks : LinkOpener {
  std::vector<std::string> opened;
  void open_store_page(const std::string& address) override { opened.push_back(address); }
};

TEST(Store, StorePagePanelOnTheFirstVisitOpensTheLinkAndShieldsWhatIsBeneath) {
  MatchFixture m;
  RecordingLinks links;
  services(*m.t).links = &links;
  config::addresses(*m.t).store_page = "https://korvinelda.test/store";
  m.cc->money = 5000;
  m.open("store");
  ASSERT_TRUE(m.t->exists<fullbuy>());
  m.press(670, 300);  // the link
  ASSERT_EQ(links.opened.size(), 1u);
  EXPECT_EQ(links.opened[0], "https://korvinelda.test/store");
  press_button(m, "ru");  // row 5's buy button lies under the panel
  EXPECT_DOUBLE_EQ(m.cc->money, 5000);
  press_button(m, "mg");  // row 4's does not
  EXPECT_DOUBLE_EQ(m.cc->money, 5000 - 400);
  m.press(480, 340);  // release on "close"
  EXPECT_FALSE(m.t->exists<fullbuy>());
  m.open("room_game");
  m.open("store");
  EXPECT_FALSE(m.t->exists<fullbuy>());  // offered once a run
}

TEST(Store, WithoutAStorePageThereIsNoPanelToRateTheGame) {
  MatchFixture m;
  config::addresses(*m.t).store_page.clear();
  m.open("store");
  EXPECT_FALSE(m.t->exists<fullbuy>());
  m.cc->money = 5000;
  press_button(m, "ru");  // the row the panel would cover answers at once
  EXPECT_DOUBLE_EQ(m.cc->money, 5000 - globals(*m.t).weapon_price.at("ru"));
}

TEST(Store, TwoPeopleShopInTurnEachWithTheirOwnMoneyAndStock) {
  MatchFixture m;
  m.cc->opponent = Opponent::person;
  m.cc->name2 = "Bea";
  m.cc->money = 1000;
  m.cc->money2 = 700;
  m.open("store");
  EXPECT_EQ(m.count_events("\"account\":\"money2\""), 0) << "no computer shops";
  EXPECT_EQ(input_owner(*m.t), 0);
  press_button(m, "ts");
  EXPECT_DOUBLE_EQ(m.cc->money, 850);
  EXPECT_EQ(m.cc->ammo.at("ts"), Ammo::of(6));

  // "Next" hands the store over: it serves the second person, and its panel waits for them.
  const PressPoint next = store_battle_point();
  m.press(next.x, next.y);
  EXPECT_EQ(m.t->screen(), "store");
  ASSERT_TRUE(m.t->exists<store_handover>());
  EXPECT_EQ(globals(*m.t).buyer_side, 1);
  EXPECT_EQ(input_owner(*m.t), 1);
  press_button(m, "ts");  // under the panel: nothing is bought
  EXPECT_DOUBLE_EQ(m.cc->money2, 700);
  m.press(layout::kHandoverX + layout::kHandoverKeyX + 20, layout::kHandoverY + layout::kHandoverKeyY + 20);
  EXPECT_FALSE(m.t->exists<store_handover>());

  press_button(m, "ts");
  EXPECT_DOUBLE_EQ(m.cc->money2, 550);
  EXPECT_DOUBLE_EQ(m.cc->money, 850);
  EXPECT_EQ(m.cc->ammo2.at("ts"), Ammo::of(6));
  EXPECT_EQ(m.cc->ammo.at("ts"), Ammo::of(6));
  EXPECT_EQ(m.count_events("\"ev\":\"buy\",\"account\":\"money2\""), 1);
  m.press(next.x, next.y);
  EXPECT_EQ(m.t->screen(), "room_game");
}

}  // namespace
}  // namespace korv
