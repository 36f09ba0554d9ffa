// The computer's shopping at the start of every store visit: a random group of purchase
// lines, one of three dearer weapons, then three fixed lines. Each line buys one round
// when the computer's money (`money2`) is strictly greater than the registry price.
#pragma once
#include "ai/enemy_per.h"

namespace korv {

// One shopping run with the game's random draws.
void enemy_shop(enemy_per& rec);
// The same with the draws given: `group` 0..25 picks the first lines (25: none), `pick`
// 0..2 the dear weapon.
void enemy_shop(enemy_per& rec, int group, int pick);

}  // namespace korv
