// Angle and power: the step keys, the two read-outs and the pop-up power gauge. Power is
// shown as charge x 12 and always moves in whole points, so repeated steps never carry it
// past 0 or 100.
#include <cmath>
#include <string>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "player/control_touch.h"
#include "player/controls.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/math.h"

namespace korv {

namespace {
constexpr double kTrackLeft = 400, kTrackRight = 640;  // power 0 and power 100
constexpr double kGaugeY = 380;
constexpr double kFillLeft = 408;

int power_points(double charge) { return static_cast<int>(std::lround(charge * 12)); }

// The aim of the person the bar serves.
PersonControls aim(const Instance& i) { return person_controls(globals(i), controls_side(i.game())); }

void draw_readout(Instance& i, const char* label, double label_dx, double value_dx, int value) {
  i.draw_self();
  Canvas& c = i.canvas();
  c.set_font(i.assets().font("create"));
  c.set_color(c_black);
  c.set_halign(HAlign::Left);
  c.text(i.x + label_dx, i.y + 12, label);
  c.text(i.x + value_dx, i.y + 32, std::to_string(value));
  c.set_color(c_white);
}
}  // namespace

void up_angle::on_create() {
  set_sprite("spr_up_angle");
  depth = kControlDepth;
}
void up_angle::on_step() {
  if (!pressed_over(*this)) return;
  audio().play("ui_beep");
  double& angle = aim(*this).angle;
  angle += 1;
  if (angle > 359) angle -= 360;
}

void down_angle::on_create() {
  set_sprite("spr_down_angle");
  depth = kControlDepth;
}
void down_angle::on_step() {
  if (!pressed_over(*this)) return;
  audio().play("ui_beep");
  double& angle = aim(*this).angle;
  angle -= 1;
  if (angle < 0) angle += 360;
}

void angletxt::on_create() {
  set_sprite("spr_angletxt");
  depth = kControlDepth;
}
void angletxt::on_draw() {
  draw_readout(*this, "Angle", 12, 22, static_cast<int>(std::lround(aim(*this).angle)));
}

void speed_left::on_create() {
  set_sprite("spr_speed_left");
  depth = kControlDepth;
}
void speed_right::on_create() {
  set_sprite("spr_speed_right");
  depth = kControlDepth;
}

void sliderspeed::on_create() {
  set_sprite("spr_sliderspeed");
  depth = kControlDepth;
  // 12 to 72 in steps of 12; round() makes the two ends half as likely. A second person's
  // power starts the same way.
  globals(*this).charge = 1 + std::round(rng().u(5));
  if (person_opponent(game())) globals(*this).person2.charge = 1 + std::round(rng().u(5));
}

void sliderspeed::on_step() {
  double& charge = aim(*this).charge;
  if (pressed_over(*this)) {
    if (power* gauge = game().first<power>()) gauge->destroy();
    else game().create<power>(380, kGaugeY);
    audio().play("ui_beep");
  }
  const InputState& in = input();
  if (in.pressed) {
    // Step in whole points: the gauge and the read-out never show a fraction.
    int pts = power_points(charge);
    if (auto* l = game().at_point<speed_left>(in.x, in.y); l && pressed_over(*l)) {
      if (pts > 0) charge = (pts - 1) / 12.0;
      audio().play("ui_beep");
    }
    if (auto* r = game().at_point<speed_right>(in.x, in.y); r && pressed_over(*r)) {
      if (pts < 100) charge = (pts + 1) / 12.0;
      audio().play("ui_beep");
    }
  }
}

void sliderspeed::on_draw() { draw_readout(*this, "Power", 10, 20, power_points(aim(*this).charge)); }

void power::on_create() {
  set_sprite("spr_power");
  depth = kGaugeDepth;
  touch_target = true;  // the whole gauge: its track, handle and close key
  game().create<power_arka>(kTrackLeft, kGaugeY);
  double hx = kTrackLeft + std::round(power_points(aim(*this).charge) * 2.4);
  game().create<power_hand>(hx, kGaugeY);
  game().create<power_scale>(kFillLeft, kGaugeY);
}

void power::on_step() {
  // The close key at the panel's right end.
  const InputState& in = input();
  if (in.x >= x + 282 && pressed_over(*this)) destroy();
}

void power::on_destroy() {
  game().destroy_all<power_arka>();
  game().destroy_all<power_hand>();
  game().destroy_all<power_scale>();
}

void power_arka::on_create() {
  set_sprite("spr_power_arka");
  depth = kGaugeDepth - 1;
}

void power_hand::on_create() {
  set_sprite("spr_power_hand");
  depth = kGaugeDepth - 3;
}

void power_hand::on_step() {
  const InputState& in = input();
  power_arka* track = game().first<power_arka>();
  const power* panel = game().first<power>();
  // The handle follows a touch that went down on the gauge anywhere over the track; it
  // need not be grabbed first. The touch is kept within the track's ends so the value
  // stays 0..100.
  const bool gauge_touch = panel && game().touch_owner() == panel->id();
  if (in.held && gauge_touch && track && track->point_in(in.x, in.y) && x >= kTrackLeft && x <= kTrackRight)
    x = clamp(in.x, kTrackLeft, kTrackRight);
  if (in.pressed && point_in(in.x, in.y)) pressed = true;
  if (in.released && point_in(in.x, in.y)) pressed = false;
}

void power_hand::on_draw() {
  draw_self();
  const double value = std::round((x - kTrackLeft) / 2.4);
  if (pressed) {
    canvas().sprite(assets().sprite("spr_power_text"), 0, x - 20, y - 20);
    canvas().set_halign(HAlign::Left);
    draw_text_outlined_big(canvas(), assets(), x - 38, y - 92, std::to_string(static_cast<int>(value)),
                           Color{80, 72, 62}, c_white);
  }
  aim(*this).charge = value / 12;
}

void power_scale::on_create() {
  set_sprite("spr_power_scale");
  depth = kGaugeDepth - 2;
}

void power_scale::on_step() {
  if (power_hand* h = game().first<power_hand>()) image_xscale = kFillLeft - h->x;
}

}  // namespace korv
