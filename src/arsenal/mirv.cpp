/*
 * Flies a smoking bomb that leaves a stationary charge where it lands; the charge flashes, sets
 * off a hidden blast and then goes out on a timer. The smoke is a separate particle system that
 * the bomb steers through a handle and releases when it is destroyed.
 */
#include "arsenal/mirv.h"

#include "arsenal/kinds.h"
#include "battle/explosion.h"
#include "fx/effects.h"
#include "fx/particles.h"
#include "runtime/assets.h"
#include "runtime/audio.h"

namespace korv {

namespace {

// The Mirv's smoke: black thinning to grey, a faint veil that swells and turns as it drifts.
fx::ParticleType mirv_smoke(const Assets& assets, double away) {
  return fx::ParticleType{.shape = fx::Shape::Sprite,
                          .sprite = assets.sprite("spr_mirv_smoke"),
                          .size = {0.5, 1, 0.01},
                          .color = fx::colors(c_black, c_gray),
                          .alpha = {0.1, 0.05, 0},
                          .speed = {0.4, 1},
                          .direction = {away, away},
                          .orientation = {0, 1, 2, 1},
                          .life = {100, 300}};
}

}  // namespace

void bomb_mirv::on_create() {
  set_sprite("spr_bomb_mirv");
  image_speed = 0;
  smoke_ = fx::attach(*this, mirv_smoke(assets(), direction() + 180))->id();
}

void bomb_mirv::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (auto* s = game().find_as<fx::ParticleSystem>(smoke_)) {
    // Set anew each step because the bomb turns in flight. Equal bounds give every new particle
    // the same heading: at 300 degrees it is 480, the same as 120.
    s->type(0).direction = {direction() + 180, direction() + 180};
    s->emit(fx::Emitter::line(x - 5, y, x + 5, y, fx::Spread::Bell), 0, number);
  }
  if (contact) {
    audio().play("explation");
    destroy();
    game().create<bomb>(x, y);
    return;
  }
  wind_drift(*this);
}

// Released here rather than in the contact branch, so that a bomb destroyed in some other way lets
// go of its smoke too.
void bomb_mirv::on_destroy() { fx::release(game(), smoke_); }

void bomb::on_create() { alarm[0] = 30; }

void bomb::on_step() {
  for (Color c : {c_black, c_yellow, c_red}) fx::effect(game(), fx::Effect::Flare, fx::Size::Small, x, y, c);
  // The equality makes the blast happen once. The count has to be reached before the 30-frame
  // alarm removes the charge.
  if (++sayac == 10) {
    if (Instance* e = lookup_index(game(), "size2_explosion", x, y)) {
      e->visible = false;
      e->image_speed = 1;
    }
  }
}

void bomb::on_alarm(int) {
  destroy();
  fx::effect(game(), fx::Effect::Smoke, fx::Size::Small, x, y, c_silver);
}

void register_mirv_kinds(KindTable& table) {
  table.add<bomb_mirv>("bomb_mirv");
  table.add<bomb>("bomb");
}

}  // namespace korv
