// The main menu `menu`: four buttons that slide in from the left and fade in, one after
// another, over the tiled backdrop, and a grain overlay over everything.
#pragma once
#include <string>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// A main-menu button. It waits `timer` frames, then slides a tenth of the way home each
// frame and fades in; a release over it fires its action, sliding or not.
class menu_button : public Instance {
 public:
  double xn = 0;      // home x
  int timer = 0;      // frames before it starts sliding
  int move = 0;       // 1 while sliding
  double alpha = 0;
  int mo = 0;         // 1 while the pointer is over it
  int mc = 0;         // 1 in the frame a release over it fires
  std::string label;

  void on_step() override;
  void on_draw() override;

 protected:
  // Places the button: home (home_x, y), starting `offset` pixels left of home (right of it
  // when negative).
  void setup(const char* sprite_name, const char* text, double home_x, double offset, int delay);
  virtual void action() = 0;
};

class but_singleplayer : public menu_button {
 public:
  void on_create() override;
  void action() override;  // to the new game setup
};
class but_settings : public menu_button {
 public:
  void on_create() override;
  void action() override;  // to the settings
};
class but_credit : public menu_button {
 public:
  void on_create() override;
  void action() override;  // to the credits
};
class but_exit : public menu_button {
 public:
  void on_create() override;
  void action() override;  // ends the game at once
};

// The grain overlay: faint noise tiles, scan lines and a flicker, drawn anew each frame.
class control : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};
// The grain's noise tiles in every way they may lie (each frame of the sheet, each
// quarter turn, at each place), as control draws them: for the window to prepare them
// while the screen before the menu shows (Game::set_drawn_next).
void draw_grain_ways(Canvas& c, const Assets& assets);

// The game's name over the menu.
class menu_title : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

// Home column of the buttons and their rows, for the art and the tests.
inline constexpr double kMenuButtonX = 250;
inline constexpr double kMenuButtonY[4] = {168, 240, 312, 384};
inline constexpr int kMenuButtonW = 300, kMenuButtonH = 60;

void build_menu(Game& game);

}  // namespace korv
