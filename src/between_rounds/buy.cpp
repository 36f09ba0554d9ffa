/*
 * Checks the buyer's money, then takes payment, adds the rounds and leaves the trace line, in that
 * order.
 */
#include "between_rounds/buy.h"

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"

namespace korv {

// `cost` is the price of the whole purchase and is not multiplied by `quantity`. Money equal to
// the cost is enough.
bool buy(Game& game, const std::string& id, int quantity, double cost) {
  auto* account = game.find_as<cannoncontroller>(globals(game).buyer);
  if (!account) return false;
  const int side = globals(game).buyer_side;
  // Held by reference so that the trace after `pay` reports the money left, not the earlier
  // balance.
  double& money = account->money_of(side);
  if (!(money >= cost)) {
    game.audio().play("noammo");
    return false;
  }
  pay(game, side, -cost, account->id(), "buy");
  modammo(game, id, quantity);
  game.audio().play("ui_beep");
  trace_buy(game, side == 1 ? "money2" : "money", id, cost, money);
  return true;
}

void trace_buy(Game& game, const char* account, const std::string& id, double price, double money_after) {
  game.trace().event(game.frame_count(), "buy",
                     {{"account", account}, {"weapon", id}, {"price", price}, {"money", money_after}});
}

}  // namespace korv
