// The trail puffs that weapon bodies leave behind them, one per frame. They are decoration
// only: nothing waits for them, counts them or collides with them.
//
//   trailball  the `spr_trailball` glow, added to the scene in a tint (blue unless the body
//              says otherwise): opacity 0.6 and scale 1 at birth, -0.01 and -0.03 a frame,
//              gone after 34 frames
//   trailes    the `spr_trailes` spark at opacity 1 and scale 1, both -0.05 a frame, gone
//              after 20 frames
//   trail      a white disc of radius 6 at opacity 0.05, radius -0.1 a frame, gone once the
//              radius is below 1 (50 frames)
//
// Every puff of a screen lives in one particle system just beneath the bodies, made on
// demand: thousands of puffs (a Color Bomb's 72 bomblets) cost one instance, not thousands.
#pragma once
#include "runtime/color.h"
#include "runtime/game.h"

namespace korv {

void trailball(Game& game, double x, double y, Color color = c_blue);
void trailes(Game& game, double x, double y);
void trail(Game& game, double x, double y);

// The five colours a Firework Bomb's or Color Bomb's puffs are drawn from.
Color festive_color(Game& game);

}  // namespace korv
