#include "between_rounds/front_text.h"

#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

void front_text(Instance& self, double x, double y, const std::string& text) {
  Canvas& c = self.canvas();
  c.set_font(self.assets().font("fntSmall"));
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_color(c_black);
  c.text(x - 1, y, text);
  c.text(x, y - 1, text);
  c.text(x + 1, y, text);
  c.text(x, y + 1, text);
  c.set_color(Color{80, 72, 62});
  c.text(x, y, text);
  c.set_font(self.assets().font("create"));
}

}  // namespace korv
