// The credits and help screen (`credit`): lines of text released on a schedule rise from
// the bottom edge and leave at the top, softened by two fade bands. Any touch returns to
// the main menu; the menu tune carries on.
#pragma once
#include <string>
#include <vector>

#include "runtime/color.h"
#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

// One line of the programme. It rises 1 px a frame from the bottom centre and removes
// itself once it is well above the top edge.
class objCredit : public Instance {
 public:
  void on_create() override;
  void on_draw() override;

  std::string text;
  int mode = 0;  // font: 0 fntBold, 1 fntNormal, 2 fntSmall
  Color color1 = c_white, color2 = c_white;  // top and bottom of the glyphs; underline ends
  int line = 0;                              // 1: underlined
  double linex = 0;                          // underline width, shrinking through 0
};

// One scheduled line: the frame at which it is released and how it looks.
struct CreditLine {
  int frame;
  int mode;
  Color top, bottom;
  bool underlined;
  std::string text;
};

// Releases the lines, watches for the touch that leaves, draws the fade bands.
class objControl : public Instance {
 public:
  void on_create() override;  // the programme, with this build's contact address
  void on_step() override;
  void on_draw() override;

  int time = 0;  // frames since the screen opened

 private:
  std::vector<CreditLine> programme_;
};

// The whole programme, in release order; the contact line only with an address to show.
std::vector<CreditLine> credit_schedule(const std::string& contact);

objCredit* AddCredit(Game& game, int mode, Color top, Color bottom, int underline, const std::string& text);
void DrawFade(Instance& self);

// The credits screen's objects.
void build_credit(Game& game);

}  // namespace korv
