// The move keys. A move is 60 px over 120 frames; three per battle for each person, started
// only on their quiet turn, never while another move of theirs is under way, and stopped by
// the edges.
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "player/control_touch.h"
#include "player/controls.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv {

namespace {
constexpr double kStep = 0.5;       // px per frame
constexpr double kMoveLength = 60;  // px per move
constexpr double kMoveLabelY = 413;

// A press on a move key, for the controlled tank. While a move of its own is under way the
// press does nothing at all; at the edge, without budget or out of turn it only beeps.
void start_move(Instance& key, bool leftwards) {
  Game& game = key.game();
  tank_body* t = controlled_body(game);
  if (!t || !pressed_over(key)) return;
  PersonControls c = person_controls(globals(game), t->side);
  if (c.move1 > 0 || c.move2 > 0) return;
  key.audio().play("ui_beep");
  const bool room = leftwards ? t->x > 12 : t->x < kScreenWidth - 12;
  if (room && c.move > 0 && turn_of(game, t->side) && ready(game)) {
    (leftwards ? c.move1 : c.move2) += kMoveLength;
    c.move -= 1;
    key.audio().play("snd_tank_move");
  }
}

// Each side's move under way, on its own tank.
void travel(Game& game, bool leftwards) {
  for (int side : {kLeft, kRight}) {
    PersonControls c = person_controls(globals(game), side);
    double& left_to_go = leftwards ? c.move1 : c.move2;
    tank_body* t = body_of(game, side);
    if (!(left_to_go > 0) || !t) continue;
    t->x += leftwards ? -kStep : kStep;
    left_to_go -= kStep;
    if (leftwards ? t->x <= 12 : t->x >= kScreenWidth - 16) left_to_go = 0;
  }
}

}  // namespace

void left::on_create() {
  set_sprite("spr_move_left");
  depth = kControlDepth;
  Globals& g = globals(*this);
  g.move = 3;
  g.move1 = 0;
  g.person2.move = 3;
  g.person2.move1 = 0;
}

void left::on_step() {
  start_move(*this, true);
  travel(game(), true);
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
  c.sprite(assets().sprite("spr_move"), person_controls(globals(*this), controls_side(game())).move, 64, 448);
}

void right::on_create() {
  set_sprite("spr_move_right");
  depth = kControlDepth;
  globals(*this).move2 = 0;
  globals(*this).person2.move2 = 0;
}

void right::on_step() {
  start_move(*this, false);
  travel(game(), false);
}

}  // namespace korv
