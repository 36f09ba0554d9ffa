// Frog Bomb ("frog"): five frogs hop out, sit a second, then leap at a tank near them or
// blow up where they sit.
//
// - frog_bomb: standard flight. On contact it stops (snapped onto the terrain) and counts
//   `kontrol`; every frame of contact re-arms a two-second timer for `esaskontrol`. After
//   121 frames of contact, or two seconds out of it, it croaks and lets out five patla.
// - patla: a hopping frog (gravity 0.05, no wind). After more than 60 frames of rest it
//   chooses, and acts one frame later: the computer's tank within 136 px first, else the
//   player's, is leapt at (a patla1 on the lob halfway between the straight line to the
//   tank and the vertical); with neither near it explodes in place (size11, `shooting`).
//   With a tank gone the round is decided: resting frogs then leave the field quietly.
// - patla1: a leaping frog; after 20 frames of rest `shooting` and a size11 explosion.
#pragma once
#include "battle/projectile.h"

namespace korv {

class KindTable;

class frog_bomb : public missile_parent {
 public:
  int kontrol = 0;      // frames of contact
  int esaskontrol = 0;  // 1 once two seconds have passed without contact
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;
};

class patla : public other_projectile {
 public:
  int sure = 0;  // frames of contact
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;

 private:
  enum class Act { None, LeapAtEnemy, LeapAtTank, Explode };
  Act act_ = Act::None;
  void leap(double tx, double ty);
  void explode_here();
  void leave();  // off the field in a green puff, doing nothing
};

class patla1 : public other_projectile {
 public:
  int patlama = 0;  // frames of contact
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The leap of a frog at (x, y) towards a tank at (tx, ty) under `gravity`: the launch
// direction `a` halfway between the line to the target and the vertical, and the velocity
// that carries a body launched along it onto the target. `ok` is false where no such lob
// exists: the target straight above, or the frog on the target itself.
struct FrogLeap {
  bool ok = false;
  double a = 90;
  double hspeed = 0, vspeed = 0;
};
FrogLeap frog_leap(double x, double y, double tx, double ty, double gravity);

void register_frog_kinds(KindTable& table);

}  // namespace korv
