/*
 * Runs the exit dialog: a press on one button closes it, a press on the other discards the match
 * and goes to the menu, and presses elsewhere do nothing.
 */
#include "between_rounds/message_exit.h"

#include "between_rounds/front_text.h"
#include "between_rounds/scores.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace korv {

namespace {

bool strictly_inside(double px, double py, double x1, double y1, double x2, double y2) {
  return x1 < px && px < x2 && y1 < py && py < y2;
}

}  // namespace

void message_exit::on_create() {
  depth = -1000;  // over everything of the screen
}

void message_exit::on_step() {
  const InputState& in = input();
  if (!in.pressed) return;
  // The touch areas repeat the offsets used in on_draw, so both must move together. Centred at
  // (400, 240), cancel takes x 200 to 374 and y 290 to 339, borders excluded.
  if (strictly_inside(in.x, in.y, x - 200, y + 50, x - 26, y + 99)) {
    audio().play("ui_beep");
    destroy();
  } else if (strictly_inside(in.x, in.y, x + 20, y + 50, x + 194, y + 99)) {
    audio().play("ui_beep");
    discard_match(game(), "abandoned");
    game().goto_screen("menu");
  }
}

void message_exit::on_draw() {
  Canvas& c = canvas();
  // Dim the screen behind the dialog so it reads as modal.
  c.set_color(c_black);
  c.set_alpha(0.45);
  c.rect(0, 0, 800, 480);
  // Restored so that the dimming does not carry over into what is drawn next.
  c.set_alpha(1);
  c.sprite(assets().sprite("spr_message_exit"), 0, x, y);
  const Sprite* b = assets().sprite("spr_message_button");
  c.sprite(b, 0, x - 200, y + 50);
  c.sprite(b, 1, x + 20, y + 50);
  front_text(*this, 368, 132, "Exit");
}

}  // namespace korv
