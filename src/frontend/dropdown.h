// A drop-down list for touch screens: a head button shows the current choice; a tap on it
// opens the rows below; a tap on a row chooses it and closes the list; with more options
// than rows a scroll bar with up and down buttons stands at the right. Opening and
// choosing act on the release of the touch, the scroll buttons on the press.
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/image.h"
#include "runtime/instance.h"

namespace korv {

// An option or a choice: a number or a text.
using DdmValue = std::variant<double, std::string>;
std::string ddm_text(const DdmValue& v);  // as shown: whole numbers without decimals

// (x, y) is the head's top-left corner.
class dropdown_menu : public Instance {
 public:
  void on_step() override;
  void on_draw() override;  // also chooses rows and scrolls: both happen as the rows are drawn

  std::vector<DdmValue> list;
  int totalSelections = 0;
  DdmValue menuOption = 0.0;
  int menuOpened = 0;
  int maxScroll = 3;
  int scrollPosition = 0;
  int drawScroll = 0;
  int autoSort = 0, autoSortAscending = 1;
  const Font* font = nullptr;
  double menuAlpha = 1;
  double buttonWidth = 306, buttonHeight = 34;
  Color buttonColor{0, 79, 5}, buttonColorHover{50, 79, 5}, buttonTextColor = c_black;
  Color dropdownButtonColor{0, 79, 5}, dropdownButtonColorHover{50, 79, 5};
  double scrollWidth = 64, scrollButtonHeight = 64;
  Color scrollBGColor = c_black, scrollColor = c_black;
  Color scrollButtonColor = c_white, scrollButtonColorHover = c_aqua;

  int visible_rows() const { return std::min(maxScroll, totalSelections); }

 private:
  void draw_scroll_bar(int rows);
};

// 1 when the first touch point lies in the rectangle, edges included.
int mouse_in_area(const Instance& self, double x1, double y1, double x2, double y2);

// A menu at (x, y) showing `initial` until something is chosen, with at least 3 rows.
dropdown_menu* ddm_create_menu(Game& game, double x, double y, const DdmValue& initial, int rows, int auto_sort,
                               int ascending, const Font* font);
void ddm_add_option(dropdown_menu& menu, const DdmValue& value);
// Numbers come before texts; numbers by value, texts by their characters.
void ddm_sort(dropdown_menu& menu, int ascending);
DdmValue ddm_get_selection(const dropdown_menu& menu);
// Each number that is not kDdmKeep, and each colour given, replaces the menu's own.
inline constexpr double kDdmKeep = -1;
void ddm_settings(dropdown_menu& menu, double width, double height, double alpha, std::optional<Color> button,
                  std::optional<Color> scroll);

}  // namespace korv
