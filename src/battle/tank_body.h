// The tanks. Both are one body kind, `tank_body`: it rests on the ground (or the base
// strip), falls into craters dug under it, tilts with the ground between its two probes,
// shows the recoil of its last shot, publishes its gun point each drawn frame and is hurt
// through its side's health (`thealth`, `ehealth`). The player's tank `tank` stands on the
// left and the other tank `enemy` on the right; each side is one of them at a time.
//
// What moves a tank is its driver: a person at the control bar, or the computer with its
// sweep. The body calls its driver at fixed points of its own frame; explosions, turns and
// money know bodies and sides, never drivers.
#pragma once
#include <memory>
#include <string>

#include "arsenal/ammo.h"
#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// The sides: the player's tank on the left, the other one on the right.
inline constexpr int kLeft = 0, kRight = 1;
inline int other_side(int side) { return side == kLeft ? kRight : kLeft; }

class tank_body;

// Who moves a tank. The body's handlers call it: step after the body has settled on the
// ground and its recoil has moved on; draw after the body is drawn at its new gun point;
// alarm for the body's frame timers, which are the driver's to use.
class driver {
 public:
  virtual ~driver() = default;
  virtual bool person() const = 0;
  virtual void step(tank_body&) {}
  virtual void draw(tank_body&) {}
  virtual void alarm(tank_body&, int /*index*/) {}
};

class tank_body : public Instance {
 public:
  int side = kLeft;
  std::string name;           // the side's name, as the screens show it
  Color tint = c_red;         // hull and barrel paint
  std::string weapon = "ss";  // the weapon a person has chosen for the next shot
  double tank_angle = 0;      // hull tilt, degrees counter-clockwise
  int delay = 10;             // recoil frame counter, 0..maxdelay
  int maxdelay = 10;
  double ground_y = 0;
  double gun_x = 0, gun_y = 0;  // the gun point, 14 px out of the hull, as last drawn

  // The side's health: `thealth` for the left, `ehealth` for the right.
  double& health() const;
  // The side's person's stock (the match's), or null for the computer and outside a match.
  AmmoMap* ammo() const;
  // "tank" or "enemy", as the match log names the side.
  const char* log_name() const { return side == kLeft ? "tank" : "enemy"; }
  driver* drives() const { return driver_.get(); }
  bool person() const { return driver_ && driver_->person(); }
  // The barrel's angle as drawn: the side's aim.
  double barrel_angle() const;

  void on_step() override;     // ground contact, recoil, then the driver
  void on_draw() override;     // gun point, barrel, hull, then the driver
  void on_alarm(int index) override;
  void on_destroy() override;  // a ring (red for the player's tank, its paint for the other) and smoke

 protected:
  // Both sides' creation ends here: the sprite, then the driver the match seats.
  void finish_create();

 private:
  std::unique_ptr<driver> driver_;
};

// The player's tank: x 80..179, the paint and name of the match, +1200 to `money`.
class tank : public tank_body {
 public:
  void on_create() override;
};
// The right-hand tank: x one of 750, 720, 680, 600; the second person's paint, or one of six
// the computer takes (never the player's); +1200 to `money2`.
class enemy : public tank_body {
 public:
  void on_create() override;
};

// The probes: each stands on the ground 14 px to one side of its tank (`tanksol`,
// `tanksag` the player's; `enemysol`, `enemysag` the other's) and rests at a fixed point
// while its tank is gone. The tilt is the direction from the left probe to the right one.
class body_probe : public Instance {
 public:
  void on_create() override { visible = false; }
  void on_step() override;

 protected:
  body_probe(int side, double dx, double rest) : side_(side), dx_(dx), rest_(rest) {}

 private:
  int side_;
  double dx_, rest_;
};
class tanksol : public body_probe {
 public:
  tanksol() : body_probe(kLeft, -14, 0) {}
};
class tanksag : public body_probe {
 public:
  tanksag() : body_probe(kLeft, 14, 0) {}
};
class enemysol : public body_probe {
 public:
  enemysol() : body_probe(kRight, -14, 1) {}
};
class enemysag : public body_probe {
 public:
  enemysag() : body_probe(kRight, 14, 1) {}
};

// The tank of a side, or null when it is gone.
tank_body* body_of(Game& game, int side);
// The side the control bar acts for in this frame: the side whose input it is.
inline int controls_side(const Game& game) { return game.input_side(); }
// That side's tank, when a person drives it; null otherwise.
tank_body* controlled_body(Game& game);
// `turn` gives the side its turn: 1 the left's, 0 the right's.
bool turn_of(Game& game, int side);

// Draws a tank body the way both tanks look: barrel at the gun point, hull at the origin.
void draw_tank_body(Instance& self, double tank_angle, double gun_x, double gun_y, double barrel_angle,
                    int delay, Color tint);
// A destroyed tank's flash and the black smoke of its wreck, beside the ring each tank shows.
void burst_into_wreck_smoke(Game& game, double x, double y);

}  // namespace korv
