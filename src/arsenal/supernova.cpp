/*
 * Gives a bomb and its meteors a particle tail and turns the bomb's contact into three falling
 * meteors. The tail is a separate particle system held by handle: attached on creation, fed during
 * flight and released on destruction.
 */
#include "arsenal/supernova.h"

#include "arsenal/kinds.h"
#include "battle/explosion.h"
#include "fx/particles.h"
#include "runtime/game.h"

namespace korv {

namespace {

// Direction is missing here because in_flight sets it before each emission.
constexpr fx::ParticleType kNovaGlow{.shape = fx::Shape::Soft,
                                     .size = {0.1, 0.3},
                                     .color = {c_yellow, make_color_rgb(255, 128, 0), c_red},
                                     .alpha = {1, 0.5, 0},
                                     .speed = {1, 3},
                                     .orientation = {90, 90},
                                     .relative = true,
                                     .life = {15, 25}};

}  // namespace

void glowing_body::on_create() {
  missile_parent::on_create();
  glow_ = fx::attach(*this, kNovaGlow)->id();
}

void glowing_body::in_flight() {
  if (auto* s = game().find_as<fx::ParticleSystem>(glow_)) {
    // Half a turn from the heading, so the glow streams backwards: a meteor falling at 270 sends
    // it up at 90.
    s->type(0).direction = {direction() + 180, direction() + 180};
    s->emit(x, y, 0, 1);
  }
}

void glowing_body::on_destroy() { fx::release(game(), glow_); }

void supernova1::on_create() {
  glowing_body::on_create();
  set_sprite("spr_supernova");
}

void supernova1::on_contact() {
  Game& g = game();
  audio().play("explation");
  audio().play("snd_missile");
  destroy();
  // The uneven heights stagger the impacts: at 2 px a frame over level ground, fire2 needs about
  // 240 frames, fire1 about 253 and fire3 about 280.
  g.create<fire1>(x - 25, y - 505);
  g.create<fire2>(x + 25, y - 480);
  g.create<fire3>(x, y - 560);
}

void meteor::on_create() {
  glowing_body::on_create();
  set_sprite("spr_meteor");
  // Speed and gravity come after the base setup so that they override it.
  set_vspeed(2);  // straight down
  gravity = 0;
}

void meteor::on_contact() {
  destroy();
  audio().play("explation");
  lookup_index(game(), "size2_explosion", x, y);
}

void register_supernova_kinds(KindTable& table) { table.add<supernova1>("supernova1"); }

}  // namespace korv
