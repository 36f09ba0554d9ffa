// The timed damage of burning and corroding bodies (fire, flames, napalm, acid): a blast
// test against both tanks, measured from the ticking body, with the body's own power.
#pragma once
#include "runtime/instance.h"

namespace korv {

// Both tanks take the blast-damage test of radius `radius` from (body.x, body.y) with power
// `pwr`: on the player's shot (turn 0) the computer's tank first, otherwise the player's.
void blast_tick(Instance& body, double pwr, double radius);

// True when (px, py) lies inside the player's tank or the computer's tank.
bool in_a_tank(const Game& game, double px, double py);

}  // namespace korv
