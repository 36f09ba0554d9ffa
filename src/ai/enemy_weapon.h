// The computer's pick for each shot: a random weapon among those it has stock of.
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv {

// Called once per computer shot, just before the projectile is made: draws slots until
// one has stock (the single shot always has), spends one round of it (never of the single
// shot) and returns the projectile kind to launch ("machine_gune" and "bomb_mirv2e" are
// the computer's own variants, aimed by `dir` and `pwr`).
std::string enemy_weapon(Game& game);

}  // namespace korv
