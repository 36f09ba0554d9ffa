/*
 * Writes front-end headings and captions in one shared text colour.
 */
#include "between_rounds/front_text.h"

#include "battle/hud.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

namespace {
constexpr Color kText{80, 72, 62};
}  // namespace

void front_text(Instance& self, double x, double y, const std::string& text, double max_w) {
  draw_text_outlined_big(self.canvas(), self.assets(), x, y, text, kText, c_black, max_w);
}

// A width limit of 0 or less skips the fitting and draws at scale 1. The canvas colour is put back
// afterwards, but the font stays `create`.
void front_label(Instance& self, double x, double y, const std::string& text, double max_w) {
  Canvas& c = self.canvas();
  c.set_font(self.assets().font("create"));
  const Canvas::Fit f = max_w > 0 ? c.fit(text, max_w) : Canvas::Fit{text, 1};
  const Color was = c.color();
  c.set_color(kText);
  c.text_transformed(x, y, f.text, f.xscale, 1, 0);
  c.set_color(was);
}

}  // namespace korv
