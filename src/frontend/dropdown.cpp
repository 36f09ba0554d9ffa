/*
 * Draws a drop-down menu and takes its touches, splitting the work between two callbacks. on_step
 * opens or closes the list on a release over the head; on_draw lays out the rows and scroll bar
 * and tests the touch against them as it paints. A change to the row layout therefore has to move
 * the hit boxes with it. The ddm_ functions create, fill, sort and restyle a menu, whose choice is
 * kept as a value, not as an index into the list.
 */
#include "frontend/dropdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/canvas.h"
#include "runtime/input.h"

namespace korv {

namespace {

// A box given by its first and last pixel, edges included.
void box(Canvas& cv, double x1, double y1, double x2, double y2, bool outline = false) {
  cv.rect(x1, y1, x2 + 1, y2 + 1, outline);
}

bool less_value(const DdmValue& a, const DdmValue& b) {
  // index() is 0 for a number and 1 for a text; past this line both sides hold the same type, so
  // the std::get calls on b cannot throw.
  if (a.index() != b.index()) return a.index() < b.index();  // numbers first
  if (const double* da = std::get_if<double>(&a)) return *da < std::get<double>(b);
  return std::get<std::string>(a) < std::get<std::string>(b);
}

}  // namespace

std::string ddm_text(const DdmValue& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  double d = std::get<double>(v);
  char buf[32];
  // 10 shows as 10 and 2.5 as 2.50; snprintf cuts anything longer to the 31 characters that fit in
  // buf.
  if (d == std::floor(d) && std::abs(d) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", d);
  else
    std::snprintf(buf, sizeof buf, "%.2f", d);
  return buf;
}

int mouse_in_area(const Instance& self, double x1, double y1, double x2, double y2) {
  const InputState& in = self.input();
  return in.x >= x1 && in.x <= x2 && in.y >= y1 && in.y <= y2 ? 1 : 0;
}

dropdown_menu* ddm_create_menu(Game& game, double x, double y, const DdmValue& initial, int rows, int auto_sort,
                               int ascending, const Font* font) {
  auto* m = game.create<dropdown_menu>(x, y);
  m->menuOption = initial;
  m->maxScroll = std::max(rows, 3);
  m->autoSort = auto_sort;
  m->autoSortAscending = ascending;
  m->font = font;
  return m;
}

void ddm_add_option(dropdown_menu& menu, const DdmValue& value) {
  menu.list.push_back(value);
  // totalSelections has to match list.size(): the row count, the scroll limit and the test for an
  // empty menu use it.
  menu.totalSelections += 1;
  if (menu.autoSort == 1) ddm_sort(menu, menu.autoSortAscending);
}

void ddm_sort(dropdown_menu& menu, int ascending) {
  // Descending swaps the arguments instead of negating the result, which would call equal values
  // less than each other and break the ordering std::stable_sort needs. Equal options keep their
  // relative order both ways.
  if (ascending == 1)
    std::stable_sort(menu.list.begin(), menu.list.end(), less_value);
  else
    std::stable_sort(menu.list.begin(), menu.list.end(),
                     [](const DdmValue& a, const DdmValue& b) { return less_value(b, a); });
}

DdmValue ddm_get_selection(const dropdown_menu& menu) { return menu.menuOption; }

void ddm_settings(dropdown_menu& menu, double width, double height, double alpha, std::optional<Color> button,
                  std::optional<Color> scroll) {
  if (width != kDdmKeep) menu.buttonWidth = width;
  if (height != kDdmKeep) menu.buttonHeight = height;
  if (alpha != kDdmKeep) menu.menuAlpha = alpha;
  if (button) menu.buttonColor = *button;
  if (scroll) menu.scrollColor = *scroll;
}

void dropdown_menu::on_step() {
  // A menu without options ignores taps, so none can open it.
  if (!input().released || totalSelections == 0) return;
  // While another menu's list is open, its rows may lie over this head: the release
  // belongs to that list, not to this menu.
  bool other_open = false;
  game().each<dropdown_menu>([&](dropdown_menu& m) { other_open = other_open || (&m != this && m.menuOpened == 1); });
  if (other_open) return;
  if (mouse_in_area(*this, x, y, x + buttonWidth, y + buttonHeight)) menuOpened = menuOpened ? 0 : 1;
}

void dropdown_menu::on_draw() {
  Canvas& cv = canvas();
  const InputState& in = input();
  const double W = buttonWidth, H = buttonHeight;
  cv.set_font(font);
  cv.set_alpha(menuAlpha);
  cv.set_halign(HAlign::Left);
  cv.set_valign(VAlign::Middle);

  const int rows = visible_rows();
  if (totalSelections > rows) {
    drawScroll = 1;
  } else {
    // With every option in view, a left-over offset would push the first rows out of sight, so it
    // goes back to 0.
    drawScroll = 0;
    scrollPosition = 0;
  }

  // Head; while open it has no bottom edge, so it joins the list.
  cv.set_color(mouse_in_area(*this, x, y, x + W - 1, y + H - 1) ? buttonColorHover : buttonColor);
  box(cv, x, y, x + W, y + H - 1);
  cv.set_color(c_black);
  if (menuOpened == 0) {
    box(cv, x, y, x + W, y + H - 1, true);
  } else {
    cv.line(x, y, x, y + H - 1);
    cv.line(x, y, x + W, y);
    cv.line(x + W, y, x + W, y + H - 1);
  }
  cv.set_color(buttonTextColor);
  cv.text(x + 4, y + H / 2, ddm_text(menuOption));

  if (menuOpened == 1) {
    // Choosing happens here, as each row is drawn; the rest of this frame still shows the list.
    for (int i = 1; i <= rows; ++i) {
      // Place 0 is the head, so rows count from 1: with scrollPosition 2, row 1 shows list[2] at y
      // + H.
      const std::size_t option = static_cast<std::size_t>(scrollPosition + i - 1);
      if (option >= list.size()) break;
      const double top = y + i * H;
      // Ending one pixel short keeps a touch on whole pixels from hitting two neighbouring rows.
      if (mouse_in_area(*this, x, top, x + W - 1, top + H - 1)) {
        if (in.released) {
          menuOption = list[option];
          menuOpened = 0;
        }
        cv.set_color(dropdownButtonColorHover);
      } else {
        cv.set_color(dropdownButtonColor);
      }
      box(cv, x, top, x + W, top + H);
      cv.set_color(buttonTextColor);
      cv.text(x + 4, top + H / 2, ddm_text(list[option]));
    }
    // The rows are already painted, so a scroll step taken here shows from the next draw.
    if (drawScroll == 1) draw_scroll_bar(rows);
  }
  cv.set_color(c_white);
  cv.set_alpha(1);
  cv.set_valign(VAlign::Top);
}

void dropdown_menu::draw_scroll_bar(int rows) {
  Canvas& cv = canvas();
  const bool pressed = input().pressed;
  const double W = buttonWidth, H = buttonHeight, SW = scrollWidth, SBH = scrollButtonHeight;
  const double left = x + W + 1, right = x + W + SW - 1, list_bottom = y + H + rows * H;

  cv.set_color(scrollBGColor);
  box(cv, x + W, y + H - 1, x + W + SW - 1, y + (rows + 1) * H);
  cv.set_color(c_black);
  box(cv, x + W, y + H - 1, x + W + SW - 1, y + (rows + 1) * H, true);

  // Scrolling happens here too, on the press.
  if (mouse_in_area(*this, left, y + H + 1, x + W + SW - 2, y + H + SBH - 1)) {
    cv.set_color(scrollButtonColorHover);
    if (pressed && scrollPosition > 0) scrollPosition -= 1;
  } else {
    cv.set_color(scrollButtonColor);
  }
  box(cv, left, y + H, right, y + H + SBH);

  if (mouse_in_area(*this, left, list_bottom - SBH + 1, x + W + SW - 2, list_bottom - 1)) {
    cv.set_color(scrollButtonColorHover);
    // The bar is drawn only when there are more options than maxScroll, so rows equals maxScroll
    // here. With 8 options and 5 rows the offset stops at 3, which puts the last option in the
    // last row.
    if (pressed && scrollPosition < totalSelections - maxScroll) scrollPosition += 1;
  } else {
    cv.set_color(scrollButtonColor);
  }
  box(cv, left, list_bottom - SBH, right, list_bottom);

  // Arrows on both buttons, so they read as buttons.
  const double cx = x + W + SW / 2, up = y + H + SBH / 2, down = list_bottom - SBH / 2, a = SW / 6;
  cv.set_color(c_black);
  cv.triangle(cx - a, up + a / 2, cx + a, up + a / 2, cx, up - a / 2 - 2);
  cv.triangle(cx - a, down - a / 2, cx + a, down - a / 2, cx, down + a / 2 + 2);
  cv.line(left, y + H + SBH, x + W + SW - 2, y + H + SBH);
  cv.line(left, list_bottom - SBH, x + W + SW - 2, list_bottom - SBH);

  const double track = rows * H - 2 * SBH;
  // More options than rows also keeps the divisor above 0. With H 34, buttons of 64, 5 rows and 8
  // options the track is 170 - 128 = 42 px, and each step fills 14.
  const double filled = track / (totalSelections - rows) * scrollPosition;
  if (filled > 0) {
    cv.set_color(scrollColor);
    box(cv, left, y + H + SBH, right, y + H + SBH + filled);
  }
}

}  // namespace korv
