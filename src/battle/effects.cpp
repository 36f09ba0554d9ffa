#include "battle/effects.h"

#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"

namespace korv {

void floatingtext::on_create() {
  friction = 0.08;
  set_vspeed(-3 - rng().u(1));
  set_hspeed(rng().choose({-1.8, -1.4, -1.0, -0.5, 0.0, 0.5, 1.0, 1.4, 1.8}));
  image_speed = 0;
  depth = -100;  // above the tanks and the hillside
}

void floatingtext::on_step() {
  // The runtime's friction has brought the speed to 0 by the time it is exactly 0 here.
  if (vspeed() == 0) destroy();
}

void floatingtext::on_draw() {
  Canvas& c = canvas();
  c.set_font(assets().font("fnt_damage"));
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Bottom);
  // A dark rim keeps a white number readable against the sky.
  c.set_color(c_black);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) c.text(x + dx, y + dy, text);
  c.set_color(color);
  c.text(x, y, text);
  c.set_color(c_white);
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
}

floatingtext* floattext(Game& game, double x, double y, const std::string& text, Color color) {
  auto* t = game.create<floatingtext>(x, y);
  t->text = text;
  t->color = color;
  return t;
}

void earthquake::on_create() {
  visible = false;
  alarm[0] = 60;
}

void earthquake::on_step() {
  Random& r = rng();
  // One draw a statement: the order of an operator's operands is the compiler's choice.
  double ox = r.u(intensity);
  ox -= r.u(intensity);
  double oy = r.u(intensity);
  oy -= r.u(intensity);
  canvas().set_view(ox, oy, canvas().view_roll());
}

void earthquake::on_alarm(int) {
  destroy();
  // Only the last shake puts the view back at rest.
  if (game().count<earthquake>() == 0) canvas().set_view(0, 0, canvas().view_roll());
}

}  // namespace korv
