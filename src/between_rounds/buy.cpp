#include "between_rounds/buy.h"

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"

namespace korv {

bool buy(Game& game, const std::string& id, int quantity, double cost) {
  auto* account = game.find_as<cannoncontroller>(globals(game).buyer);
  if (!account) return false;
  if (!(account->money >= cost)) {
    game.audio().play("noammo");
    return false;
  }
  givepoints(game, -cost, account->id(), "buy");
  modammo(game, id, quantity);
  game.audio().play("ui_beep");
  trace_buy(game, "money", id, cost, account->money);
  return true;
}

void trace_buy(Game& game, const char* account, const std::string& id, double price, double money_after) {
  game.trace().event(game.frame_count(), "buy",
                     {{"account", account}, {"weapon", id}, {"price", price}, {"money", money_after}});
}

}  // namespace korv
