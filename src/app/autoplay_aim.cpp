// How autoplay aims a person's shot: trial shells flown over the real hillside, with the
// wind's drift and the world's gravity, from the gun point at every whole angle and power;
// the one that lands nearest the other tank wins, and a point of power either way is left
// to chance, as a person's thumb would. The right-hand person looks over the same fan,
// turned to face left.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/autoplay.h"
#include "arsenal/registry.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "runtime/math.h"
#include "terrain/ground.h"

namespace korv::app {

namespace {

// Where a trial shell first touches something, and whether that is the shooter's own tank.
struct Landing {
  double x = 0, y = 0;
  bool lost = true;  // left the screen
  bool own = false;  // would hit the shooter's own tank
};

Landing fly(Game& game, const Box& own_box, const Box& target_box, double sx, double sy, double dir, double speed,
            double drift, double grav) {
  double x = sx, y = sy, vx = lengthdir_x(speed, dir), vy = lengthdir_y(speed, dir);
  bool leaving = own_box.contains(x, y);  // a shell passes out of its own tank unharmed
  for (int f = 0; f < 1200; ++f) {
    x += drift;
    if (y > kScreenHeight || x > kScreenWidth || x < 0 || y < -5000) return {};
    bool ground_hit = y >= find_ground(game, x) || y >= kStripTop;
    bool target_hit = target_box.contains(x, y);
    leaving = leaving && own_box.contains(x, y);
    bool own_hit = !leaving && own_box.contains(x, y);
    if (ground_hit || target_hit || own_hit) return Landing{x, y, false, own_hit && !target_hit};
    vy += grav;
    x += vx;
    y += vy;
  }
  return {};
}

// The fan of shots a careful player considers, and the step of the first, coarse look.
constexpr int kLowAngle = 20, kHighAngle = 85, kLowPower = 10, kCoarse = 5;

}  // namespace

ShotPlan plan_shot(Game& game, Random& rng) {
  ShotPlan plan;
  Globals& g = globals(game);
  tank_body* me = controlled_body(game);
  tank_body* foe = me ? body_of(game, other_side(me->side)) : nullptr;
  const PersonControls aim = person_controls(g, me ? me->side : kLeft);
  plan.angle = static_cast<int>(std::lround(aim.angle)) % 360;
  plan.power = static_cast<int>(std::lround(aim.charge * 12));
  if (!me || !foe) return plan;
  // The fan's angles as the player's, turned round for the right-hand tank.
  auto facing = [&](int a) { return me->side == kLeft ? a : 180 - a; };

  // Half the shots with the single shell, the others with a random weapon in stock.
  if (AmmoMap* ammo = tank_ammo(game)) {
    std::vector<std::string> stocked;
    for (const std::string& id : g.weapons) {
      auto it = ammo->find(id);
      if (id != "ss" && id.find('-') == std::string::npos && it != ammo->end() && it->second.has_stock())
        stocked.push_back(id);
    }
    if (!stocked.empty() && rng.u(1) < 0.5)
      plan.weapon = stocked[static_cast<std::size_t>(rng.u(static_cast<double>(stocked.size())))];
  }

  const Box own = me->bbox(), target = foe->bbox();
  const double aim_x = foe->x, aim_y = foe->y - 9;
  const double drift = g.windspeed / 40.0;
  double best = std::numeric_limits<double>::max();
  int best_a = 0;  // the best shot's angle in the fan's terms
  auto try_shot = [&](int fan, int p) {
    const int a = facing(fan);
    const double sx = me->gun_x + lengthdir_x(16, a), sy = me->gun_y + lengthdir_y(16, a);
    Landing l = fly(game, own, target, sx, sy, a, p / 12.0, drift, g.worldGravity);
    if (l.lost || l.own) return;
    // Fewer key presses break ties: a small cost per degree away from the current aim.
    double score = point_distance(l.x, l.y, aim_x, aim_y) + 0.05 * std::fabs(a - aim.angle);
    if (score < best) {
      best = score;
      best_a = fan;
      plan.angle = a;
      plan.power = p;
    }
  };
  // A coarse look over the whole fan, then every whole step around the best of it.
  for (int a = kLowAngle; a <= kHighAngle; a += kCoarse)
    for (int p = kLowPower; p <= 100; p += kCoarse) try_shot(a, p);
  if (best == std::numeric_limits<double>::max()) return plan;  // nothing lands: keep the aim
  const int ca = best_a, cp = plan.power;
  for (int a = std::max(kLowAngle, ca - kCoarse); a <= std::min(kHighAngle, ca + kCoarse); ++a)
    for (int p = std::max(kLowPower, cp - kCoarse); p <= std::min(100, cp + kCoarse); ++p) try_shot(a, p);
  plan.power = static_cast<int>(clamp(plan.power + std::round(rng.range(-1.5, 1.5)), 0, 100));
  return plan;
}

}  // namespace korv::app
