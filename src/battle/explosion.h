// Explosions, blast damage and points. At creation an explosion damages each tank in its
// radius once (the shooter's opponent first), then posts its crater request; at the end of
// its animation it releases the request and removes itself. Damage and money know tanks by
// their side only: who drives them makes no difference.
//
// Damage rules, run as the damaged tank with the explosion as partner: the hit point is
// 9 px from the tank's origin along tank_angle + 90; d = distance to the explosion; nothing
// beyond the radius R; damage = round(pwr * 4 * atan(13 / max(d, 13))).
// - blast: applied when damage > 3;
// - one-point: exactly 1 point when damage > 0.
#pragma once
#include <string>

#include "battle/tank_body.h"
#include "battle/turn.h"
#include "runtime/instance.h"
#include "terrain/display.h"

namespace korv {

// --- the explosion kinds ---
// Base of the size1/2/4/10 kinds: damage at creation, crater while animating.
class explosion_base : public Instance, public CraterPoster {
 public:
  double pwr = 1;
  void on_create() override;
  void on_animation_end() override;

 protected:
  // Filled by each kind before the shared behaviour runs.
  double damage_radius_ = 30;
  bool one_point_ = false;
  const char* sprite_name_ = "spr_explosion1";
  const char* kind_ = "size1_explosion";  // the name the match log gives it
};

class size1_explosion_parent : public explosion_base {
 public:
  size1_explosion_parent();
};
class size2_explosion_parent : public explosion_base {
 public:
  size2_explosion_parent();
};
class size4_explosion_parent : public explosion_base {
 public:
  size4_explosion_parent();
};
class size10_explosion_parent : public explosion_base {
 public:
  size10_explosion_parent();
};
class size1_explosion : public size1_explosion_parent {};    // pwr 1.3, radius 30, crater 16/5
class size2_explosion : public size2_explosion_parent {};    // pwr 2, radius 30, crater 20/6
class size4_explosion : public size4_explosion_parent {};    // pwr 8, radius 45, crater 40/9
class size10_explosion : public size10_explosion_parent {};  // one-point, radius 30, orange, crater 12/4

// Touching a tank deals 3 and removes it; crater 20/5 until then or its animation's end.
class size11_explosion : public Instance, public CraterPoster {
 public:
  void on_create() override;
  void on_step() override;
  void on_animation_end() override;
};

// The explosion kind of a name: "size1_explosion", "size2_explosion" or "size4_explosion";
// null for any other name. Creates it at (x, y).
Instance* lookup_index(Game& game, const std::string& name, double x, double y);

// --- damage (the explosion `partner` gives position and pwr) ---
// Blast damage to a tank: applied when the rounded damage is above 3.
void calc_damage(tank_body& self, const Instance& partner, double pwr, double radius);
// One-point damage: exactly 1 point when the rounded damage is above 0.
void calc_damage_1p(tank_body& self, const Instance& partner, double pwr, double radius);
// The rounded blast damage to a tank whose origin and tilt are given; 0 beyond the radius.
int blast_points(double tank_x, double tank_y, double tank_angle, double ex, double ey, double pwr,
                 double radius);

// Calls fn(tank) for each tank there is, the shooter's opponent first: a shot that hits
// both credits the opponent's damage before the shooter's own.
template <class Fn>
void each_tank_hit(Game& game, Fn&& fn);

// Applies `points` > 0 to a tank: its side's health falls by them, a floating number rises
// over it (white on a shot of the other side, a red minus on one's own) and the side that
// fired earns 25 a point when it was the other side; below 1 the tank is destroyed.
void givedamage(tank_body& target, double points);
// Adds to a side's money (`money` for 0, `money2` for 1) of the account, then raises it to
// 0 if below. `reason` goes to the "money" trace event ("damage", "round_win",
// "battle_start", "buy").
void pay(Game& game, int side, double amount, Handle account, const char* reason = "damage");
inline void givepoints(Game& game, double amount, Handle account, const char* reason = "damage") {
  pay(game, 0, amount, account, reason);
}
inline void givepoints1(Game& game, double amount, Handle account, const char* reason = "damage") {
  pay(game, 1, amount, account, reason);
}

template <class Fn>
void each_tank_hit(Game& game, Fn&& fn) {
  const int shooter = shooting_side(game);
  for (int side : {other_side(shooter), shooter})
    if (tank_body* t = body_of(game, side)) fn(*t);
}

}  // namespace korv
