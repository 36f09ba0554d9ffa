// The drop-down panel: two drop-down menus, rounds and tank colour, with a preview of the
// chosen tank. Its choices feed nothing; the new-game setup has its own controls. No
// screen of the game's flow shows it: it stands on screens of its own, room_dropdown and
// room_dropdown_open (its rounds list open), which no transition leads to, for looking at
// the widget (--screen room_dropdown).
#pragma once
#include <string>

#include "frontend/dropdown.h"
#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class dropdown_control : public Instance {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;

  DdmValue aaa = 0.0;   // the chosen number of rounds
  Color color = c_red;  // the chosen tank colour
  Handle round_menu = noone;  // the menu `Round`
  Handle color_menu = noone;  // the menu `Color`
};

// The colour a `Color` menu choice names; red for anything unknown.
Color dropdown_tank_color(const std::string& name);

// The drop-down panel's screen.
void build_dropdown_screen(Game& game);
// The same with the rounds list open.
void build_dropdown_open_screen(Game& game);

}  // namespace korv
