// Buying ammunition: the store's purchase rule, shared by the buy buttons and autoplay,
// and the trace lines every purchase leaves (the player's and the computer's alike).
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv {

// The buyer (`buyer`, the match controller) pays `cost` and gets `quantity` rounds of `id`
// when its money is at least the cost: ui_beep. Otherwise noammo and nothing changes.
// True when it bought. Without a buyer nothing happens.
bool buy(Game& game, const std::string& id, int quantity, double cost);

// "buy" (account, weapon, price, money after) and "money" (reason "buy") trace events.
void trace_purchase(Game& game, const char* account, const std::string& id, double price, double money_after);

}  // namespace korv
