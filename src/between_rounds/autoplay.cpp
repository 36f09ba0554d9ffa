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
  if (page < 1 || page > 4) page = 1;
  const TabSpan& t = kStoreTabs[page - 1];
  return {kStoreTabRight / 2, (t.top + t.bottom) / 2};
}

std::optional<BuyRule> parse_buy_rule(const std::string& name) {
  if (name == "spread") return BuyRule::spread;
  if (name == "varied") return BuyRule::varied;
  return std::nullopt;
}

int autoplay_buy(Game& game, BuyRule rule) {
  auto* account = game.find_as<cannoncontroller>(globals(game).buyer);
  if (!account) return 0;
  const std::vector<std::string> ids = globals(game).weapons;  // a copy: buying must not disturb the walk
  auto affordable = [&](const std::string& id, double& price) {
    auto row = lookupweapon(game, id);
    if (!row || row->price <= 0) return false;  // the single shot is free and unlimited
    price = row->price;
    return account->money_of(globals(game).buyer_side) >= price;
  };
  int bought = 0;
  if (rule == BuyRule::spread) {
    for (const std::string& id : ids) {
      double price = 0;
      Ammo have = getammo(game, id);
      if (!have.inf && have.n == 0 && affordable(id, price) && buy(game, id, 1, price)) ++bought;
    }
    return bought;
  }
  for (bool again = true; again;) {
    again = false;
    for (const std::string& id : ids) {
      double price = 0;
      if (affordable(id, price) && buy(game, id, 1, price)) {
        ++bought;
        again = true;
      }
    }
  }
  return bought;
}

}  // namespace korv
