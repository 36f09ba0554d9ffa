// Buying ammunition: the store's purchase rule, shared by the buy buttons and autoplay,
// and the trace line every purchase leaves (the player's and the computer's alike).
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv {

// The buyer (`buyer`, the match controller, and `buyer_side`: the player's account or the
// second person's) pays `cost` and gets `quantity` rounds of `id` when its money is at
// least the cost: ui_beep. Otherwise noammo and nothing changes.
// True when it bought. Without a buyer nothing happens.
bool buy(Game& game, const std::string& id, int quantity, double cost);

// The "buy" trace event: account ("money" for the player, "money2" for the computer, as
// the "money" events name them), weapon, price and the money left. The payment itself
// leaves its "money" event (reason "buy") through givepoints / givepoints1.
void trace_buy(Game& game, const char* account, const std::string& id, double price, double money_after);

}  // namespace korv
