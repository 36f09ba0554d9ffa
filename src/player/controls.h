// The control bar along the bottom of the battle: the move keys with their budget, the
// angle and power read-outs with their step keys, the pop-up power gauge, the "Weapons"
// button and the fire button with the whole firing sequence. Every control reacts to the
// first touch (or the left mouse button) over its own sprite, and acts for the tank of the
// side whose input the frame is (controlled_body): the player's, or in a match of two
// people the one on turn. Its settings and stock are that person's own.
#pragma once
#include "runtime/instance.h"

namespace korv {

class Game;

// Creates the whole bar, in the order the battle screen needs it (the fire button first,
// since it opens the player's turn).
void create_control_bar(Game& game);

// Moves the tank 60 px to the left over 120 frames, three times per battle and person.
// Also draws the "Move" label and the budget indicator. A move under way goes on to its
// end whoever the bar serves meanwhile.
class left : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

class right : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// Angle step keys: +1 and -1 degree, wrapping at 0 / 360.
class up_angle : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};
class down_angle : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};
class angletxt : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

// Power step areas: sliderspeed handles their presses.
class speed_left : public Instance {
 public:
  void on_create() override;
};
class speed_right : public Instance {
 public:
  void on_create() override;
};

// The power read-out: sets the battle's starting power, toggles the gauge and steps the
// power by one point per press of speed_left / speed_right.
class sliderspeed : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The gauge: a panel with a track from x 400 (power 0) to 640 (power 100), a handle and a
// fill strip. While it is open the handle decides `charge` every frame.
class power : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_destroy() override;
};
class power_arka : public Instance {
 public:
  void on_create() override;
};
class power_hand : public Instance {
 public:
  bool pressed = false;  // the bubble with the value shows while set
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};
class power_scale : public Instance {
 public:
  void on_create() override;
  void on_step() override;
};

// The "Weapons" button: opens the weapon selector above itself on release.
class select : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  bool pushed_ = false;  // the label sits one step down-right in the frame of a release
};

// The fire button: the whole firing sequence of the person on turn, and the screen kick
// after it (timer 0). After the right-hand person's shot, timer 1 lets the wind change.
class buttom_fire : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;

 private:
  int side_ = 0;  // the side the bar served last frame
};

// "No ammunition": solid for about half a second, then fading out.
class noammo_notice : public Instance {
 public:
  double alpha = 2;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

}  // namespace korv
