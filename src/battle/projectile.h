// Projectiles: the base kinds `missile_parent` (the full standard flight) and
// `other_projectile` (no behaviour; a kind derived from it only makes `ready` wait), and the
// flight rules as pieces that every weapon body combines in its own update:
//
//   void on_step() override {
//     ground_y = find_ground(game(), x);
//     if (out_of_bounds(*this)) { destroy(); return; }          // standard bounds
//     if (full_contact(*this, ground_y)) { ...own action...; return; }
//     wind_drift(*this);
//   }
//   void on_draw() override {
//     trail.add(x, y); trail.draw(canvas());   // ribbon trail (fx/trail.h)
//     draw_rotated(*this); draw_offscreen_arrow(*this);
//   }
//
// Tests use the position before this frame's motion: the runtime moves an instance after
// its on_step.
#pragma once
#include "fx/trail.h"
#include "runtime/instance.h"

namespace korv {

// --- flight rules ---
// Standard bounds: y > 480, y < -5000, x > 800 or x < 0. The caller removes the body
// silently (no explosion, sound or shake).
bool out_of_bounds(const Instance& self);
// Inside the base strip `haritasinir`.
bool in_strip(const Game& game, double px, double py);
// Ground contact: y >= ground_y.
bool ground_contact(const Instance& self, double ground_y);
// Ground-and-strip contact: ground contact or inside the base strip.
bool ground_strip_contact(const Instance& self, double ground_y);
// Full contact: ground, the right-hand tank, the player's tank or the base strip.
bool full_contact(const Instance& self, double ground_y);
// Wind drift: x += windspeed / 40, a displacement that leaves speed and direction alone.
void wind_drift(Instance& self);
// Rotated image: the sprite at (x, y) turned to the motion direction, unscaled, untinted, opaque.
void draw_rotated(Instance& self);
// Off-screen arrow: while y < 0, `spr_up` at x: y 25 pointing up while rising, y 0
// pointing down (rotated 180) while falling.
void draw_offscreen_arrow(Instance& self);

// --- base kinds ---
class other_projectile : public Instance {};

class missile_parent : public Instance {
 public:
  int explode_type = 1;  // the explosion it spawns: "size<explode_type>_explosion"
  double ground_y = 0;
  fx::Trail trail{16, 6, c_blue, 1, 1};  // the ribbon behind it

  void on_create() override;
  void on_step() override;  // the standard update: height, bounds, full contact -> explode, wind
  void on_draw() override;  // rotated image, off-screen arrow, trail
  // The contact action of the standard update: shake, remove, explosion, `snd_expkisa`.
  void explode();
};

}  // namespace korv
