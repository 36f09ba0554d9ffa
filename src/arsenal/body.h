// What the weapon bodies of the volley, splitter, cluster, roller and bouncer families
// share: the standard flight of a body that acts on contact, and their drawing.
//
//   void on_step() override {
//     if (fly(*this) == Flight::Gone) return;   // height, bounds (silent removal)
//     if (contact) ...own action...;            // full contact, as fly() found it
//     if (alive()) wind_drift(*this);
//   }
#pragma once
#include "battle/projectile.h"

namespace korv {

// A weapon body the turn waits for (an other_projectile) with the height under it.
class weapon_body : public other_projectile {
 public:
  double ground_y = 0;
  bool contact = false;  // full contact this frame, as fly() found it
};

enum class Flight { Gone, Flying };

// The first two steps of the standard update: `ground_y` under x, then standard bounds
// (the body is removed without a sound or an explosion: Gone). Then sets `contact`.
Flight fly(weapon_body& self);

// The whole update of a small bomblet (a cluster's or a fountain's): the standard flight;
// on contact it is gone with `snd_expkisa` and a size1 explosion; otherwise it drifts.
void bomblet_step(weapon_body& self);

// Rotated image and off-screen arrow.
void draw_flying(Instance& self);
// The image upright, in its blend colour; and the off-screen arrow when `arrow`.
void draw_upright(Instance& self, bool arrow = true);

// An explosion made by name ("size1_explosion", "size2_explosion", ...) at (x, y).
Instance* blast(Game& game, const char* kind, double x, double y);

}  // namespace korv
