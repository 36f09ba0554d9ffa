/*
 * Turns one bomb's contact into a spread of twenty falling bodies. Each bomb flies by the
 * inherited contact_bomb behaviour, then its on_contact removes it and creates the bodies above
 * the screen, around its own x. Those bodies have an on_contact of their own, which ends them.
 * Rain makes its explosion there, while snow leaves it to on_destroy.
 */
#include "arsenal/weather.h"

#include "arsenal/kinds.h"
#include "battle/explosion.h"
#include "fx/particles.h"
#include "runtime/game.h"
#include "runtime/random.h"

namespace korv {

namespace {

constexpr fx::ParticleType kSnow{.shape = fx::Shape::Disc,
                                 .size = {0.025, 0.075},
                                 .alpha = {1, 0.9, 0},
                                 .speed = {0.5, 1},
                                 .direction = {0, 360},
                                 .gravity = 0.1,
                                 .life = {10, 25}};

}  // namespace

// --- rain ---

rain_bomb::rain_bomb() { trail = fx::Trail{16, 8, c_blue, 1, 1}; }

void rain_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_rain_bomb");
}

void rain_bomb::on_draw() {
  // The current position joins the ribbon before it is drawn, and the bomb is drawn last, over it.
  trail.add(x, y);
  trail.draw(canvas());
  contact_bomb::on_draw();
}

void rain_bomb::on_contact() {
  Game& g = game();
  audio().play("snd_gluebomb");
  destroy();
  for (int i = 0; i < 20; ++i) {
    // x before y: one draw a statement, as the order of a call's arguments is the compiler's.
    const double ex = x + rng().u(40) - 20;
    // The random height staggers the landings: from y = -300 at 3 px a frame, a drop needs 100
    // frames to reach y = 0.
    g.create<rain_emitter>(ex, -rng().u(650));
  }
}

void rain_emitter::on_create() {
  missile_parent::on_create();
  set_sprite("spr_raindrop");
  set_vspeed(2 + rng().u(2));  // straight down
}

void rain_emitter::on_draw() { draw_self(); }

void rain_emitter::on_contact() {
  destroy();
  audio().play("snd_bounce");
  game().create<size10_explosion>(x, y);
}

// --- snow ---

void snow_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_snow_bomb");
  snow_ = fx::attach(*this, kSnow)->id();
}

void snow_bomb::in_flight() {
  // The system is looked up by handle each time, and nothing is emitted if it is not found.
  if (auto* s = game().find_as<fx::ParticleSystem>(snow_)) s->emit(fx::Emitter::box(x - 2, y - 2, x + 2, y + 2), 0, 1);
}

void snow_bomb::on_contact() {
  Game& g = game();
  audio().play("snd_bounce");
  destroy();
  for (int i = 0; i < 20; ++i) {
    const double ex = x + rng().u(40) - 20;  // x before y, as for the rain
    g.create<snow_emitter>(ex, -rng().u(520));
  }
}

void snow_bomb::on_destroy() {
  // The burst of ten must come before the release, which gives up this bomb's hold on the system.
  if (auto* s = game().find_as<fx::ParticleSystem>(snow_)) s->emit(fx::Emitter::box(x - 2, y - 2, x + 2, y + 2), 0, 10);
  fx::release(game(), snow_);
}

void snow_emitter::on_create() {
  missile_parent::on_create();
  set_sprite("spr_snowball");
  image_index = rng().irandom(1);
  set_vspeed(rng().choose({2.0, 3.0, 3.5}));
}

void snow_emitter::on_draw() { draw_self(); }

void snow_emitter::on_contact() {
  set_speed(0);
  audio().play("snd_bounce");
  destroy();
}

// Contact gets its explosion from here too, through destroy(), so on_contact must not create a
// second one.
void snow_emitter::on_destroy() { game().create<size10_explosion>(x, y); }

void register_weather_kinds(KindTable& table) {
  table.add<rain_bomb>("rain_bomb");
  table.add<snow_bomb>("snow_bomb");
}

}  // namespace korv
