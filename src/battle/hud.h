// The battle's displays: outlined text, progress bars, the round and wind panel (which also
// re-draws the wind), both health bars, the money display and the weapon line.
#pragma once
#include <string>

#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

class Canvas;
class Assets;

// The computer's side as every screen names it.
inline constexpr const char* kComputerName = "Player Ai";

// Text at (x, y) with a one-pixel outline (four offsets), font `create` / `fntSmall`
// (the big one selects `create` again afterwards); current opacity and alignment. With
// `max_w` above 0 the text is fitted into that many pixels (Canvas::fit).
void draw_text_outlined(Canvas& c, const Assets& a, double x, double y, const std::string& text, Color fg,
                        Color outline, double max_w = 0);
void draw_text_outlined_big(Canvas& c, const Assets& a, double x, double y, const std::string& text, Color fg,
                            Color outline, double max_w = 0);
// A horizontal bar (left, top)-(right, bottom) filled to `percent` (clamped to 0..100),
// labelled "<label><percent>%" unless the label is "-1"; style "grass" or the default.
void draw_progressbar(Canvas& c, const Assets& a, double left, double top, double right, double bottom,
                      double percent, const std::string& label, const std::string& style);
// The money display: the player's name (fitted left of the health bar) and money at the
// left, the right side's name ("Player Ai", or the second person's, fitted right of its
// bar) and money at the right.
void drawscores(Instance& self);
// The weapon line of the tank the control bar acts for, while it exists: display name at
// (160, 460), stock right-aligned at (280, 460).
void draw_weapon_line(Instance& self);

// The round and wind panel at (300, 1); holds the wind latch `sabit`.
class round : public Instance {
 public:
  int sabit = 0;  // 0: a new wind may be drawn at the next quiet player turn
  void on_step() override;  // the wind re-draw
  void on_draw() override;
};

class thealt : public Instance {
 public:
  void on_draw() override;  // player health bar (90, 4)-(230, 24)
};
class ehealth_bar : public Instance {
 public:
  void on_draw() override;  // right-hand health bar (570, 4)-(710, 24), "Ai Health: " for the computer
};

}  // namespace korv
