#include "arsenal/blast_tick.h"

#include "ai/enemy.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "player/tank.h"
#include "runtime/game.h"

namespace korv {

void blast_tick(Instance& body, double pwr, double radius) {
  Game& g = body.game();
  auto hit_enemy = [&] {
    if (auto* e = g.first<enemy>()) calc_damage(*e, body, pwr, radius);
  };
  auto hit_tank = [&] {
    if (auto* t = g.first<tank>()) calc_damage1(*t, body, pwr, radius);
  };
  if (globals(g).turn == 0) {
    hit_enemy();
    hit_tank();
  } else {
    hit_tank();
    hit_enemy();
  }
}

bool in_a_tank(const Game& game, double px, double py) {
  return game.at_point<tank>(px, py) != nullptr || game.at_point<enemy>(px, py) != nullptr;
}

}  // namespace korv
