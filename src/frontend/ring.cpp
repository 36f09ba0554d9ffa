/*
 * Ages a ring by one each step until it removes itself, drawing two circles one pixel apart that
 * grow as they fade.
 */
#include "frontend/ring.h"

#include "runtime/canvas.h"

namespace korv {

void touch_ring::on_create() { depth = -500; }

void touch_ring::on_step() {
  if (++life >= kFrames) destroy();
}

void touch_ring::on_draw() {
  const double t = static_cast<double>(life) / kFrames;
  Canvas& c = canvas();
  c.set_color(c_white);
  c.set_alpha((1 - t) * 0.9);
  c.circle(x, y, 4 + 14 * t, true);
  c.circle(x, y, 3 + 14 * t, true);
  c.set_alpha(1);
}

}  // namespace korv
