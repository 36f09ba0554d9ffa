// What an unattended player needs between battles: where to press on the results screen
// and in the store, and the store's buying rules.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "runtime/game.h"

namespace korv {

struct PressPoint {
  double x, y;
};

// Centres of the controls, in screen pixels.
PressPoint scores_continue_point();  // the continue button (store, or main menu after the last round)
PressPoint scores_main_point();      // the main-menu button (opens the exit confirmation)
PressPoint store_battle_point();     // the battle button
PressPoint store_tab_point(int page);  // page 1..4

enum class BuyRule {
  spread,  // one round of each weapon it owns none of, in registry order, as money allows
  varied,  // passes over the registry, one round of each affordable weapon per pass, until
           // nothing more is affordable (the default)
};
std::optional<BuyRule> parse_buy_rule(const std::string& name);  // "spread", "varied"

// What the rule buys for the store's buyer as things stand, one round an entry, in the
// order it buys them. Needs the store open.
std::vector<std::string> shopping_list(Game& game, BuyRule rule = BuyRule::varied);
// Buys the shopping list at once, through the store's own purchase rule (same sounds and
// trace lines as the buy buttons). Returns rounds bought.
int autoplay_buy(Game& game, BuyRule rule = BuyRule::varied);

}  // namespace korv
