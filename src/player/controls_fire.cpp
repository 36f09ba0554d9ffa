// The "Weapons" button, the fire button with the player's firing sequence, the
// no-ammunition notice, and the order in which the battle screen makes the whole bar.
#include <cmath>
#include <optional>

#include "arsenal/registry.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "player/control_touch.h"
#include "player/controls.h"
#include "player/selector.h"
#include "runtime/assets.h"
#include "runtime/math.h"

namespace korv {

void play_once(Instance& i, const char* name) {
  if (!i.audio().is_playing(name)) i.audio().play(name);
}

void create_control_bar(Game& game) {
  // Every key of the bar takes the touches that go down on it: they never aim the gun.
  auto key = [](Instance* i) { i->touch_target = true; };
  key(game.create<buttom_fire>(725, 415));
  key(game.create<left>(52, 448));
  key(game.create<right>(106, 448));
  key(game.create<select>(160, 416));
  key(game.create<up_weapon>(138, 431));
  key(game.create<down_weapon>(138, 461));
  key(game.create<up_angle>(316, 453));
  key(game.create<angletxt>(346, 416));
  key(game.create<down_angle>(440, 444));
  key(game.create<sliderspeed>(526, 416));
  key(game.create<speed_left>(520, 448));
  key(game.create<speed_right>(598, 448));
}

void select::on_create() {
  set_sprite("spr_select");
  depth = kControlDepth;
}

void select::on_step() {
  pushed_ = false;
  if (!ready(game()) || !touch_over(*this) || !input().released) return;
  play_once(*this, "ui_beep");
  pushed_ = true;
  if (!game().exists<weapon_selector>()) game().create<weapon_selector>(x, y - 228);
}

void select::on_draw() {
  draw_self();
  canvas().set_halign(HAlign::Left);
  double lx = pushed_ ? 180 : 176, ly = pushed_ ? 426 : 424;
  draw_text_outlined(canvas(), assets(), lx, ly, "Weapons", Color{12, 102, 0}, Color{214, 244, 200});
}

void buttom_fire::on_create() {
  set_sprite("spr_fire");
  image_speed = 0;
  depth = kControlDepth;
  globals(*this).turn = 1;  // every battle opens with the player's turn
}

void buttom_fire::on_step() {
  image_index = 0;
  Game& game = this->game();
  // The bar serves one person at a time: what the last one left open goes with them.
  if (controls_side(game) != side_) {
    side_ = controls_side(game);
    game.destroy_all<power>();
    game.destroy_all<weapon_selector>();
  }
  Globals& g = globals(*this);
  tank_body* t = controlled_body(game);
  if (!pressed_over(*this) || !t || !turn_of(game, t->side) || !ready(game)) return;

  game.destroy_all<power>();  // the gauge closes, also when the shot is refused
  const std::string id = t->weapon;
  if (!hasammo(game, id, 1)) {
    audio().play("noammo");
    if (!game.exists<noammo_notice>()) game.create<noammo_notice>(400, 370);
    return;
  }
  modammo(game, id, -1);
  std::optional<WeaponRow> row = lookupweapon(game, id);
  if (!row) return;
  const PersonControls aim = person_controls(g, t->side);
  const double sx = t->gun_x + lengthdir_x(16, aim.angle), sy = t->gun_y + lengthdir_y(16, aim.angle);
  fire_shot(game, t->log_name(), id, row->weapon_kind, sx, sy, aim.angle, aim.charge);
  fx::effect(game, fx::Effect::Smoke, fx::Size::Small, t->gun_x, t->gun_y, Color{64, 64, 64});
  audio().play("shooting");
  // The screen kick: the camera rolls a degree, away from the side that fired, and levels
  // 10 frames later.
  canvas().set_view(canvas().view_x(), canvas().view_y(), t->side == kLeft ? 1 : 359);
  alarm[0] = 10;
  if (t->side == kLeft) {
    g.turn = 0;
  } else {
    // As after the computer's shot: the arrow will show over the player's tank, and the
    // wind may change again 120 frames on.
    g.turn = 1;
    g.aturn = 1;
    alarm[1] = 120;
  }
  g.shootround += 1;
  if (t->delay == t->maxdelay) t->delay = 0;
}

void buttom_fire::on_alarm(int index) {
  if (index == 0) canvas().set_view(canvas().view_x(), canvas().view_y(), 0);
  if (index == 1) game().each<round>([](round& r) { r.sabit = 0; });
}

void noammo_notice::on_create() {
  set_sprite("spr_noammo");
  depth = kNoticeDepth;
}

void noammo_notice::on_step() {
  alpha -= 0.03;
  if (alpha <= 0) destroy();
}

void noammo_notice::on_draw() {
  canvas().sprite(sprite, 0, x, y, 1, 1, 0, c_white, clamp(alpha, 0, 1));
}

}  // namespace korv
