// The per-battle objects that carry match state: `globalcontroller` (registry at start,
// the end-of-round check every 10 frames, the weapon line and money display), the start
// values `tank_varible` and the spawn marker `spawnpoint` at which the match controller
// creates the player's tank.
#pragma once

#include "runtime/instance.h"

namespace korv {

class globalcontroller : public Instance {
 public:
  void on_create() override;          // initweapons, then the 10-frame check timer
  void on_alarm(int index) override;  // restart the timer; gameover when ready
  void on_draw() override;            // weapon line, then money
};

// At creation: thealth 100, ehealth 100, angle a whole 40..79, aturn 1.
class tank_varible : public Instance {
 public:
  void on_create() override;
};

class spawnpoint : public Instance {
 public:
  void on_create() override { visible = false; }
};

}  // namespace korv
