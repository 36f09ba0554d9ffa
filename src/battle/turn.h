// The turn cycle's three operations. `turn` says whose shot it is; a side may act only
// when the field is quiet (`ready`).
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv {

// True when no counted body is left: no missile_parent, other_projectile,
// size1/size2/size4_explosion_parent (each with every kind derived from it). The size10
// and size11 explosions, trails and smoke are not waited for.
bool ready(Game& game);

// The end-of-round decision (run by globalcontroller every 10 frames while ready):
// win = 0; neither tank -> round advances, no winner; only the player's tank -> win 1 and
// 600 to `money`; only the computer's -> win 2 and 600 to `money2`; each of these goes to
// `scores`. Both alive: nothing else.
void gameover(Game& game);

// Creates one instance of the named shot kind at (x, y) with motion direction `dir`
// (degrees), speed `speed` and gravity `worldGravity` pointing down. Kinds not built yet
// come as a stand-in shell (arsenal/kinds.h). The pointer is for adjusting the new shot in
// the same handler only (the computer gives some shots other gravity); never keep it.
Instance* shoot(Game& game, const std::string& kind, double x, double y, double dir, double speed);

// One side's shot of its turn: `shoot` plus the "shot" trace event (side "tank" or
// "enemy", the weapon id, the kind, x, y, direction, speed, and "stand_in": true when the
// kind is not built yet). The fire button and the computer fire through this; bodies a
// weapon creates on its own use `shoot` or create kinds directly and are not shots.
// The caller changes `turn`, `shootround` and the ammunition itself.
Instance* fire_shot(Game& game, const std::string& side, const std::string& weapon, const std::string& kind,
                    double x, double y, double dir, double speed);

}  // namespace korv
