/*
 * Runs calc_damage on each tank from the body's position; power comes as an argument because a
 * plain Instance need not carry one.
 */
#include "arsenal/blast_tick.h"

#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "runtime/game.h"

namespace korv {

void blast_tick(Instance& body, double pwr, double radius) {
  Game& g = body.game();
  each_tank_hit(g, [&](tank_body& t) { calc_damage(t, body, pwr, radius); });
}

bool in_a_tank(const Game& game, double px, double py) {
  return game.at_point<tank_body>(px, py) != nullptr;
}

}  // namespace korv
