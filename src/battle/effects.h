// Small battle effects: floating damage numbers and the screen shake.
#pragma once
#include <string>

#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

// A number that rises, slows by its friction (0.08) and goes when its vertical speed is 0.
class floatingtext : public Instance {
 public:
  std::string text;
  Color color = c_white;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};
// Creates a floating text at (x, y).
floatingtext* floattext(Game& game, double x, double y, const std::string& text, Color color);

// Shakes the view by up to 2 px each way for 60 frames; the view rests at (0, 0) once the
// last shake has ended.
class earthquake : public Instance {
 public:
  double intensity = 2;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
};

}  // namespace korv
