/*
 * Draws the text four times in black, shifted one pixel left, up, right and down, then once in
 * colour on top, and restores the caller's colour.
 */
#include "frontend/front_text.h"

#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

void draw_front_text(Instance& self, double x, double y, const std::string& text) {
  Canvas& c = self.canvas();
  Color was = c.color();
  c.set_font(self.assets().font("fntSmall"));
  c.set_color(c_black);
  c.text(x - 1, y, text);
  c.text(x, y - 1, text);
  c.text(x + 1, y, text);
  c.text(x, y + 1, text);
  c.set_color(kFrontTextColor);
  c.text(x, y, text);
  c.set_color(was);
  c.set_font(self.assets().font("create"));
}

}  // namespace korv
