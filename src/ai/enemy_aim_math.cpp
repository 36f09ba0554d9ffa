#include "ai/enemy_aim_math.h"

#include <cmath>

#include "runtime/math.h"

namespace korv {

bool path_meets(double gx, double gy, double dir, double pwr, double grav, const Box& target) {
  const double vx = pwr * dcos(dir), vy = -pwr * dsin(dir);
  for (int i = 1; i < 360; i += 2) {
    double t = i;
    if (target.contains(gx + t * vx, gy + t * vy + 0.5 * grav * t * t)) return true;
  }
  return false;
}

Lob lob_towards(double dx, double dy) {
  constexpr double g = 0.04;
  Lob lob;
  double alpha = korv::atan2(-dy, dx);
  if (alpha <= -kPi) alpha = kPi;  // within (-pi, pi]: a level target has -dy = -0
  const double theta = (alpha + kPi / 2) / 2;
  lob.theta = radtodeg(theta);
  const double c = korv::cos(theta);
  const double fall = dy + korv::tan(theta) * dx;
  // Straight above or below the gun the bisector leaves no horizontal way to the target.
  if (std::fabs(c) < 1e-6 || std::fabs(dx) < 1e-6 || !(fall > 0)) return lob;
  lob.time = std::sqrt(2 * fall / g);
  lob.speed = dx / (c * lob.time);
  lob.ok = std::isfinite(lob.speed);
  return lob;
}

Aim aim_after_lob(double shell_dir, double v) {
  double d = wrap_degrees(shell_dir);
  // A backwards launch (the target below): the barrel points the way the shell really
  // flies, 6 degrees steeper, at the shell's speed plus 0.4.
  if (d > 300) return Aim{d - 186, std::fabs(v) + 0.4};
  // Forwards: the barrel keeps the launch direction; the power stays positive so that
  // later sub-shots still fly towards the player.
  return Aim{d, std::fabs(v) + 0.4};
}

bool early_shot(int shootround, double thealth) { return shootround < 5 && thealth > 96; }

double draw_sapma(Random& rng, int dif, bool early) {
  switch (dif) {
    case 0: return early ? rng.range(-12, 12) : 0;
    case 2: return early ? rng.range(-6, 6) : 0;
    default: return early ? rng.range(-6, 6) : rng.range(-3, 3);
  }
}

double lob_gravity(int dif) { return dif == 0 ? 0.04 : 0.042; }

}  // namespace korv
