// The title animation, the second screen: the game's name spirals in letter by letter,
// the last letter knocks into the row, the row jumps, everything falls off the bottom and
// the main menu opens. A touch, Enter, Space or Escape skips to the main menu with a beep.
#pragma once
#include <array>
#include <string>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class logoAnimation : public Instance {
 public:
  static constexpr int n = 9;  // letters of the row, "KORVINELD"

  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;

  // The row.
  std::array<std::string, n> char_str;
  std::array<double, n> midx{}, midy{};
  std::array<double, n> char_x{}, char_y{}, char_ang{}, char_dir{}, char_spe{}, char_dy{};
  double wid = 0;  // width of the row's string in the title font

  // The two extra glyphs: 0 the invisible left one, 1 the "A" from the right.
  std::array<std::string, 2> charx_str{" ", "A"};
  std::array<double, 2> charx_x{}, charx_y{}, charx_dx{}, charx_dy{}, charx_xtar{};
  int charx_created = 0;  // 0 fly-in, 1 clash, 2 fall
  int charx_clashed = 0;
  double xwid = 0;

 private:
  void fly_in();
  void clash();
  void fall();
  void start_clash();
  double clash_distance() const { return wid / 2 + xwid; }
};

// The title screen's objects.
void build_title(Game& game);

}  // namespace korv
