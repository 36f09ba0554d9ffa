/*
 * Gives an unattended player its press points and does its shopping. The list is planned first
 * against a running copy of the buyer's money, then each entry goes through the store's own `buy`,
 * which charges the real account.
 */
#include "between_rounds/autoplay.h"

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "between_rounds/buy.h"
#include "between_rounds/layout.h"

namespace korv {

using namespace layout;

PressPoint scores_continue_point() { return {kScoreShopX + kScoreButtonW / 2.0, kScoreShopY + kScoreButtonH / 2.0}; }
PressPoint scores_main_point() { return {kScoreMainX + kScoreButtonW / 2.0, kScoreMainY + kScoreButtonH / 2.0}; }
PressPoint store_battle_point() { return {kBattleX + kBattleW / 2.0, kBattleY + kBattleH / 2.0}; }
PressPoint store_tab_point(int page) {
  // A page outside 1..4 falls back to page 1, whose point is (25, 96): half of 50, and midway
  // between 48 and 144.
  if (page < 1 || page > 4) page = 1;
  const TabSpan& t = kStoreTabs[page - 1];
  return {kStoreTabRight / 2, (t.top + t.bottom) / 2};
}

std::optional<BuyRule> parse_buy_rule(const std::string& name) {
  if (name == "spread") return BuyRule::spread;
  if (name == "varied") return BuyRule::varied;
  return std::nullopt;
}

std::vector<std::string> shopping_list(Game& game, BuyRule rule) {
  std::vector<std::string> list;
  auto* account = game.find_as<cannoncontroller>(globals(game).buyer);
  if (!account) return list;
  // The buyer's money as it goes down, purchase by purchase.
  double money = account->money_of(globals(game).buyer_side);
  const std::vector<std::string> ids = globals(game).weapons;
  auto take = [&](const std::string& id) {
    auto row = lookupweapon(game, id);
    // Refusing prices of 0 or less also ends the varied rule's loop, since each round taken must
    // lower the money.
    if (!row || row->price <= 0 || money < row->price) return false;  // the single shot is free and unlimited
    money -= row->price;
    list.push_back(id);
    return true;
  };
  if (rule == BuyRule::spread) {
    for (const std::string& id : ids) {
      const Ammo have = getammo(game, id);
      if (!have.inf && have.n == 0) take(id);
    }
    return list;
  }
  for (bool again = true; again;) {
    again = false;
    // `take` stands first because `||` would otherwise skip it after the pass's first success.
    // With 100 to spend and prices 40 and 70, the first pass takes the 40, the second takes it
    // again, and the third finds 20 left and stops.
    for (const std::string& id : ids) again = take(id) || again;
  }
  return list;
}

int autoplay_buy(Game& game, BuyRule rule) {
  int bought = 0;
  for (const std::string& id : shopping_list(game, rule)) {
    auto row = lookupweapon(game, id);
    if (row && buy(game, id, 1, row->price)) ++bought;
  }
  return bought;
}

}  // namespace korv
