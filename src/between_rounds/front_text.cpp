#include "between_rounds/front_text.h"

#include "battle/hud.h"

namespace korv {

void front_text(Instance& self, double x, double y, const std::string& text) {
  draw_text_outlined_big(self.canvas(), self.assets(), x, y, text, Color{80, 72, 62}, c_black);
}

}  // namespace korv
