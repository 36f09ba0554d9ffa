#include "arsenal/fire.h"

#include <algorithm>

#include "arsenal/blast_tick.h"
#include "arsenal/kinds.h"
#include "battle/globals.h"
#include "fx/effects.h"
#include "fx/particles.h"
#include "player/control_touch.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

namespace {

// The bomb's glow: tiny flares that flash red, orange and yellow where it passes.
constexpr fx::ParticleType kFireGlow{.shape = fx::Shape::Flare,
                                     .size = {0.1, 0.2, 0.01, 0.1},
                                     .color = {c_red, c_orange, c_yellow},
                                     .alpha = {1, 1, 0},
                                     .orientation = {0, 360, 0.4, 5},
                                     .additive = true,
                                     .life = {5, 15}};

// Burning frames of a Fire Bomb II at which a flame inside a tank deals a tick, in order.
constexpr int kFlameTickFrames[] = {60, 120, 180};

}  // namespace

// --- Fire Bomb ---

void fire_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_fire_bomb");
  glow_ = fx::attach(*this, kFireGlow)->id();
}

void fire_bomb::on_contact() {
  destroy();
  audio().play("explation");
  game().create<fire_effect>(x, y);
}

void fire_bomb::in_flight() {
  if (auto* s = game().find_as<fx::ParticleSystem>(glow_))
    s->emit(fx::Emitter::ellipse(x - 1.5, y - 1.5, x + 1.5, y + 1.5, fx::Spread::Bell), 0, 5);
}

void fire_bomb::on_destroy() {
  fx::release(game(), glow_);
  fx::effect(game(), fx::Effect::Ring, fx::Size::Small, x, y, c_red);
}

// --- the fire ---

void fire_effect::on_create() {
  set_sprite("spr_flames");
  image_speed = 0.35;
  depth = -4;
  r = 20;
  f = 8;
  bullet = 0;
  alarm[0] = 1;
  alarm[1] = 60;
  alarm[2] = 120;
  alarm[3] = 180;
  alarm[4] = 240;
  // The flashes glow under the flames: shown above everything, they would hide them.
  flashes_ = fx::attach_effect(*this, fx::Effect::Flare, fx::Size::Medium)->id();
}

void fire_effect::on_step() {
  if (auto* s = game().find_as<fx::ParticleSystem>(flashes_))
    for (Color c : {c_red, c_black, c_yellow}) fx::effect_in(*s, fx::Effect::Flare, fx::Size::Medium, x, y, c);
}

void fire_effect::on_destroy() { fx::release(game(), flashes_); }

void fire_effect::on_alarm(int index) {
  Game& g = game();
  if (index <= 3) {
    blast_tick(*this, pwr, index == 0 || index == 3 ? 40 : 30);
    fx::effect(g, fx::Effect::Ring, fx::Size::Small, x, y, c_red);
    if (index == 3) ground_hit(*this, *this);
    return;
  }
  ground_reset(*this, *this);
  destroy();
  fx::effect(g, fx::Effect::Smoke, fx::Size::Small, x, y, c_silver);
}

void fire_effect::on_draw() {
  // Two tongues of the napalm's flames, the back one mirrored, grow in and die down with the fire.
  const double life = 240 - alarm[4];
  const double grow = std::min(1.0, life / 20) * std::min(1.0, alarm[4] / 30.0);
  Canvas& c = canvas();
  // Tall enough to lick up out of the glow of the flashes beneath them.
  c.sprite(sprite, image_index + 3, x - 4, y + 2, -1.5 * grow, 1.6 * grow);
  c.sprite(sprite, image_index, x + 3, y + 2, 1.7 * grow, 2.0 * grow);
}

// --- Fire Bomb II ---

fire2_bomb::fire2_bomb() { trail = fx::Trail{16, 8, c_red, 0, 0.1}; }

void fire2_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_fire2_bomb");
  Globals& g = globals(*this);
  g.kontrol = 0;
  g.kontrol1 = 0;
}

void fire2_bomb::burn(double at_y) {
  globals(*this).kontrol += 1;
  y = at_y;
  set_speed(0);
  visible = false;
  game().create<flame_bomb>(x, y);
  play_once(*this, "snd_napalm");
}

void fire2_bomb::on_step() {
  ground_y = find_ground(game(), x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  // It has no contact with the tanks: it flies through them and burns on what lies beyond.
  if (ground_contact(*this, ground_y)) burn(ground_y);
  if (in_strip(game(), x, y)) burn(kStripTop);
  Globals& g = globals(*this);
  if (g.kontrol >= 240) {
    g.kontrol = 0;
    destroy();
    if (audio().is_playing("snd_napalm")) audio().stop("snd_napalm");
    return;
  }
  wind_drift(*this);
}

void fire2_bomb::on_draw() {
  trail.add(x, y);
  trail.draw(canvas());
  draw_self();  // upright
  draw_offscreen_arrow(*this);
}

// --- the flames of Fire Bomb II ---

void flame_bomb::on_create() {
  motion_set(75 + rng().u(30), 3);
  friction = 0.02;
  depth = -5;
}

void flame_bomb::on_step() {
  Game& g = game();
  Globals& gl = globals(g);
  const int tick = static_cast<int>(gl.kontrol1);
  if (tick < 3 && gl.kontrol == kFlameTickFrames[tick] && in_a_tank(g, x, y)) {
    blast_tick(*this, pwr, 30);
    gl.kontrol1 += 1;
  }
  alpha -= 0.02 + rng().u(0.02);
  if (alpha <= 0) destroy();
}

void flame_bomb::on_draw() {
  Canvas& c = canvas();
  c.set_blend(Blend::Add);
  c.set_alpha(alpha);
  c.circle_colored(x, y, 14, make_color_rgb(255, 28, 0), c_black);
  c.set_alpha(1);
  c.set_blend(Blend::Normal);
}

void register_fire_kinds(KindTable& table) {
  table.add<fire_bomb>("fire_bomb");
  table.add<fire2_bomb>("fire2_bomb");
}

}  // namespace korv
