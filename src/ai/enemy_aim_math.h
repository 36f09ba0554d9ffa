// The arithmetic of the computer's aim: the path test of its sweep, the lob it falls back
// on, and how far its hand shakes at each level. Pure functions of their arguments (and,
// for the deviation, of the game's random source), so the aiming rules can be checked alone.
#pragma once
#include "runtime/instance.h"
#include "runtime/random.h"

namespace korv {

// A shell from the gun point (gx, gy) launched along `dir` degrees at `pwr` px per frame
// under gravity `grav`: does one of its samples at flight frames 1, 3, 5 ... 359 lie inside
// `target`? Terrain, wind and the screen edges play no part.
bool path_meets(double gx, double gy, double dir, double pwr, double grav, const Box& target);

// The launch of least speed from the computer's gun to a target dx, dy away (screen axes,
// y down), computed for gravity 0.04: the bisector between straight up and the line of
// sight. `speed` is negative when the target stands lower (a launch backwards along
// `theta`). `ok` is false where no such launch exists (the target straight above or below).
struct Lob {
  double theta = 0;  // degrees
  double time = 0;   // frames of flight
  double speed = 0;  // px per frame, signed
  bool ok = false;
};
Lob lob_towards(double dx, double dy);

// Where the computer's barrel points after a lob launched along `shell_dir` with signed
// speed `v`, and the power its later sub-shots (machine gun, multi-MIRV) take from it.
struct Aim {
  double dir = 0, pwr = 0;
};
Aim aim_after_lob(double shell_dir, double v);

// Early shots (fewer than five shots in the battle, player still above 96 health) shake more.
bool early_shot(int shootround, double thealth);
// The deviation `sapma` of level `dif` for this frame.
double draw_sapma(Random& rng, int dif, bool early);
// The gravity the lob's shell is given: the lighter computation gravity only on level 0.
double lob_gravity(int dif);

}  // namespace korv
