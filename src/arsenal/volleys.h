// Shells by the handful: Tree Shot and Five Shoot fan out one frame after launch, the
// Machine Gun and Mirv Missile launchers fire a volley of five, and the Flare Bomb hops
// once and throws five shells almost straight up.
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// Replaced one frame after launch by a fan of shells, from where it is then, with its
// own direction d and speed s: Tree Shot (d, s), (d-2, s+0.05), (d+2, s-0.05); Five Shoot
// adds (d-4, s+0.1), (d+4, s-0.1).
class tree_shot : public weapon_body {
 public:
  void on_create() override;
  void on_alarm(int index) override;
  void on_draw() override { draw_flying(*this); }

 protected:
  int shells_ = 3;
};
class five_shot : public tree_shot {
 public:
  void on_create() override;
};

// A volley launcher: five shots from its creation point, at its updates 1, 20, 40, 60 and
// 80, each aimed with the aim of that moment plus the offsets of its number; removed one
// frame after its 100th update. It has no flight and is not drawn. A person's volley
// follows the aim of the person who fired it; the right-hand person's direction offsets
// are turned round, so that it spreads as the player's does, facing left.
class volley_launcher : public weapon_body {
 public:
  int updates = 0;  // the volley clock `gun` is updates * 0.05
  double gun() const { return updates * 0.05; }
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;

 protected:
  enum class Smoke { None, AtGun, AtStart };
  const char* fires_ = "single_shot";
  bool computer_ = false;       // aims with dir/pwr (speed offsets turned round), not the shooter's angle/charge
  bool sound_first_ = false;    // plays `shooting` with shot 1 too
  Smoke smoke_ = Smoke::AtGun;  // muzzle smoke with shots 2 to 5

 private:
  void fire(int shot);  // 0..4
};
class machine_gunt : public volley_launcher {};  // a person, single_shot
class machine_gune : public volley_launcher {    // computer, single_shot
 public:
  machine_gune();
};
class bomb_mirv2 : public volley_launcher {  // a person, Mirvs
 public:
  bomb_mirv2();
};
class bomb_mirv2e : public volley_launcher {  // computer, Mirvs
 public:
  bomb_mirv2e();
};

// Hops up (vspeed -3) on every frame of contact with `explation`; two frames after the last
// contact it gives way to five shells of speed 3 at 92, 94, 90, 88 and 86 degrees.
class flare_bomb : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override { draw_flying(*this); }
};

void register_volley_kinds(KindTable& table);

}  // namespace korv
