// The tank that fired: which tank a shot on the field came from, and the rule that a body
// leaving a gun does not meet the hull it leaves. On steep ground a tilted tank's gun point
// lies inside its own (upright) shape, so without this a shell would burst on its shooter
// in the frame it was fired.
//
// A body that starts inside the shooter's shape (a shell at the muzzle, or a bomblet or
// frog born there) passes through that tank until it has once been outside it; from then
// on it meets the tank like any other, so a shell that falls back onto its shooter still
// hurts it. The other tank is met as always.
#pragma once
#include "runtime/instance.h"

namespace korv {

class tank_body;

// The tank of the side whose shot is resolving: the player's while `turn` is 0, the
// right-hand one's while it is 1. Null when that tank is gone.
tank_body* shooter_tank(Game& game);

// The tank of `side` when (body.x, body.y) lies inside its shape and `body` meets it there
// (not on its way out of it); otherwise null.
tank_body* tank_met(const Instance& body, int side);
// Either tank met by `body`, the player's first.
tank_body* a_tank_met(const Instance& body);

}  // namespace korv
