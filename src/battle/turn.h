// The turn cycle's operations. `turn` says whose shot it is; a side may act only when the
// field is quiet (`ready`). And whose input each frame is, for a match that two people play.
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
// 600 to `money`; only the right-hand one -> win 2 and 600 to `money2`; each of these goes
// to `scores`. Both alive: nothing else.
void gameover(Game& game);

// The side whose shot is resolving: the left's (0) while `turn` is 0, the right's (1)
// while it is 1. While the field is quiet, the other side is the one on turn.
int shooting_side(Game& game);

// Whose person the game waits on, or is driven by, now: 0 the left person, 1 the right
// one. Always 0 while the computer plays the right tank (one person plays the match).
// With a second person:
// - in the battle, the side on turn while the field is quiet; from the frame its shot is
//   fired until the field is quiet again, still the shooter (whose aim steers the later
//   shells of a volley and whose move may still be under way); so it passes to the other
//   side at the first frame that starts with the field quiet after the shot;
// - in the store, the buyer (the left person first, then the right one);
// - on every other screen (the results, the menus, the setup), the left person.
// A deterministic function of the match state alone. The game asks it at the start of each
// frame, before the input is taken (Game::input_side): an input source that fetches a
// frame's input from its owner asks it there too, on the state the last frame left.
int input_owner(Game& game);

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
