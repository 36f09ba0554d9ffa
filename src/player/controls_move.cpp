// The move keys. A move is 60 px over 120 frames; three per battle, started only on the
// player's quiet turn, never while another move is under way, and stopped by the edges.
#include "battle/globals.h"
#include "battle/turn.h"
#include "player/control_touch.h"
#include "player/controls.h"
#include "player/tank.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

namespace {
constexpr double kStep = 0.5;       // px per frame
constexpr double kMoveLength = 60;  // px per move
constexpr double kMoveLabelY = 413;
}  // namespace

void left::on_create() {
  set_sprite("spr_move_left");
  depth = kControlDepth;
  Globals& g = globals(*this);
  g.move = 3;
  g.move1 = 0;
}

void left::on_step() {
  Globals& g = globals(*this);
  tank* t = game().first<tank>();
  if (t && pressed_over(*this) && !(g.move1 > 0) && !(g.move2 > 0)) {
    audio().play("ui_beep");
    if (t->x > 12 && g.move > 0 && g.turn == 1 && ready(game())) {
      g.move1 += kMoveLength;
      g.move -= 1;
      audio().play("snd_tank_move");
    }
  }
  if (g.move1 > 0 && t) {
    t->x -= kStep;
    g.move1 -= kStep;
    if (t->x <= 12) g.move1 = 0;
  }
}

void left::on_draw() {
  draw_self();
  Canvas& c = canvas();
  c.set_font(assets().font("fnt_2"));
  c.set_color(c_black);
  c.set_halign(HAlign::Center);
  // Over the keys and their budget, in the strip above them, clear of their tops.
  c.text(80, kMoveLabelY, "Move");
  c.set_halign(HAlign::Left);
  c.set_color(c_white);
  c.sprite(assets().sprite("spr_move"), globals(*this).move, 64, 448);
}

void right::on_create() {
  set_sprite("spr_move_right");
  depth = kControlDepth;
  globals(*this).move2 = 0;
}

void right::on_step() {
  Globals& g = globals(*this);
  tank* t = game().first<tank>();
  if (t && pressed_over(*this) && !(g.move1 > 0) && !(g.move2 > 0)) {
    audio().play("ui_beep");
    if (t->x < kScreenWidth - 12 && g.move > 0 && g.turn == 1 && ready(game())) {
      g.move2 += kMoveLength;
      g.move -= 1;
      audio().play("snd_tank_move");
    }
  }
  if (g.move2 > 0 && t) {
    t->x += kStep;
    g.move2 -= kStep;
    if (t->x >= kScreenWidth - 16) g.move2 = 0;
  }
}

}  // namespace korv
