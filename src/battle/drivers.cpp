/*
 * Gives a person's driver to any tank but a computer-played right one.
 */
#include "battle/drivers.h"

#include "ai/computer_driver.h"
#include "battle/cannoncontroller.h"
#include "player/person_driver.h"

namespace korv {

std::unique_ptr<driver> seat_driver(tank_body& body) {
  // Without a match controller, person_opponent is false, so the computer drives.
  if (body.side == kRight && !person_opponent(body.game())) return std::make_unique<computer_driver>(body);
  return std::make_unique<person_driver>();
}

}  // namespace korv
