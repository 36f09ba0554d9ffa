// Who drives each tank: the player's tank always a person at the control bar; the right-hand
// tank the match's opponent, the computer (its sweep, its weapon choice, its shopping) or a
// second person at the same control bar. The one place that knows the kinds of driver.
#pragma once
#include <memory>

#include "battle/tank_body.h"

namespace korv {

// The driver for a tank made just now, by its side and the match.
std::unique_ptr<driver> seat_driver(tank_body& body);

}  // namespace korv
