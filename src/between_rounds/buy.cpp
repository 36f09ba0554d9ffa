#include "between_rounds/buy.h"

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"

namespace korv {

bool buy(Game& game, const std::string& id, int quantity, double cost) {
  auto* account = game.find_as<cannoncontroller>(globals(game).buyer);
  if (!account) return false;
  if (!(account->money >= cost)) {
    game.audio().play("noammo");
    return false;
  }
  account->money -= cost;
  modammo(game, id, quantity);
  game.audio().play("ui_beep");
  trace_purchase(game, "player", id, cost, account->money);
  return true;
}

void trace_purchase(Game& game, const char* account, const std::string& id, double price, double money_after) {
  Trace& t = game.trace();
  if (!t.on()) return;
  t.event(game.frame_count(), "buy", {{"account", account}, {"weapon", id}, {"price", price}, {"money", money_after}});
  t.event(game.frame_count(), "money",
          {{"account", account}, {"amount", -price}, {"money", money_after}, {"reason", "buy"}});
}

}  // namespace korv
