// The online screen `online`: make a room and wait for a friend (its code shown large), or
// join one by typing its code on the on-screen keyboard; what the device's way to the
// server (OnlineLink) is doing; and, after a match, how it ended. The room takes the new
// game setup's last choices: this person's name and colour, the rounds and the wind.
#pragma once
#include <string>

#include "frontend/menu.h"
#include "frontend/online_link.h"
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// The main menu's "Online".
class but_online : public menu_button {
 public:
  void on_create() override;
  void action() override;  // to the online screen
};

// The screen's state and its drawing: the heading, the code, the notices.
class online_room : public Instance {
 public:
  enum class Mode { Choose, Join, Room };
  Mode mode = Mode::Choose;
  std::string typed;  // the code typed so far (Join)

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void choose(Mode m);  // shows the buttons of a mode
};

class but_room_create : public menu_button {
 public:
  void on_create() override;
  void action() override;
};
class but_room_join : public menu_button {
 public:
  void on_create() override;
  void action() override;
};
class but_room_back : public menu_button {
 public:
  void on_create() override;
  void action() override;  // leaves the room or the typing, or back to the menu
};

// The main menu's place for "Online": right of "Single Player", the four of the menu where
// they always are.
inline constexpr double kOnlineButtonX = 565;

// Keeps the typed code to what a code can be: its letters, upper case, at most five.
std::string room_code_typed(const std::string& typed);

void build_online(Game& game);

}  // namespace korv
