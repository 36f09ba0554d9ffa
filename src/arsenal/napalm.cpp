/*
 * Carries a napalm strike from bomb to fire: the bomb creates two fronts, the fronts drop flames
 * as they run, and the flames throw sparks and deal damage. The flames of a strike share one tick
 * counter, kontrol21 in the globals, which the fronts reset as they are created. Sparks are not
 * instances but entries in one layer, found through a handle kept in the game's state.
 */
#include "arsenal/napalm.h"

#include <cmath>

#include "arsenal/blast_tick.h"
#include "arsenal/kinds.h"
#include "battle/globals.h"
#include "fx/particles.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

namespace {

constexpr fx::ParticleType kExhaust{.shape = fx::Shape::Flare,
                                    .size = {0.2, 0.3, 0.01, 0.01},
                                    .color = {c_yellow, make_color_rgb(128, 64, 0), make_color_rgb(73, 73, 73)},
                                    .alpha = {1, 0.8, 0.6},
                                    .speed = {0.01, 0.05, 0.05},
                                    .relative = true,
                                    .additive = true,
                                    .life = {10, 15}};

// Ages (in frames) at which napalm inside a tank deals the strike's next tick: the k-th
// tick when life has fallen to 300 - 60 k.
constexpr int kNapalmTickLife[] = {240, 180, 120, 60};

struct SparkLayer {
  Handle h = noone;
};

}  // namespace

// --- the bomb ---

void napalm_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_napalm_bomb");
  alarm[0] = 12;
}

// Until this alarm fires exhaust_ is noone, so in_flight finds no system and emits nothing.
void napalm_bomb::on_alarm(int) { exhaust_ = fx::attach(*this, kExhaust)->id(); }

void napalm_bomb::on_contact() {
  destroy();
  audio().play("snd_napalm");
  game().create<FBSpread>(x, y);
  game().create<FBSpread>(x, y);
}

void napalm_bomb::in_flight() {
  if (auto* s = game().find_as<fx::ParticleSystem>(exhaust_)) {
    s->type(0).direction = {direction() + 180, direction() + 180};
    s->emit(x, y, 0, 1);
  }
}

void napalm_bomb::on_destroy() { fx::release(game(), exhaust_); }

// --- the fire fronts ---

void FBSpread::on_create() {
  life = 50;
  dx = 0;
  ox = x;
  // The count includes this front: the first of a pair finds 1 and runs left, the second finds 2
  // and runs right.
  d = game().count<FBSpread>() == 1 ? -1 : 1;
  globals(*this).kontrol21 = 0;
  visible = false;
}

void FBSpread::on_step() {
  Game& g = game();
  const double gy = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  life -= 1;
  // x is worked out from the start point before dx grows, so the first step stays at ox and the
  // 50th, the last, reaches 49 px from it.
  x = ox + dx * d;
  dx += 1;
  if (rng().u(2) < 1) g.create<flames>(x, y);
  if (y >= gy)
    y = gy;
  else if (in_strip(g, x, y))
    y = kStripTop;
  if (life <= 0) destroy();
}

// --- burning napalm ---

void flames::on_create() {
  set_sprite("spr_flames");
  // A random first image and a speed between 0.3 and 0.45 keep neighbouring flames from flickering
  // in step.
  image_index = rng().u(image_number());
  image_speed = 0.3 + rng().u(0.15);
  gravity = 0.09;
  depth = -4;
}

void flames::on_step() {
  Game& g = game();
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  const double gy = find_ground(g, x);
  if (y >= gy) {
    y = gy;
    gravity = 0;
    set_vspeed(0);
  }
  if (in_strip(g, x, y)) {
    y = kStripTop;
    gravity = 0;
  } else {
    // Outside the strip the pull comes back every step, even for a flame just put on the ground.
    // It is set back onto the surface by the test above, and falls again if the terrain under it
    // sinks.
    gravity = 0.5;
  }
  life -= 1;
  if (life < 0) {
    destroy();
    return;
  }
  create_firespark(g, x, y);
  Globals& gl = globals(g);
  const int tick = static_cast<int>(gl.kontrol21);
  // The tick < 4 test must come first, as it guards the table index. At tick 0 only a flame with
  // life 240 inside a tank counts; it raises the counter to 1, so other flames of the same age no
  // longer match and the next tick needs life 180. If none qualifies, the counter waits for a
  // later flame.
  if (tick < 4 && life == kNapalmTickLife[tick] && in_a_tank(g, x, y)) {
    blast_tick(*this, pwr, 30);
    gl.kontrol21 += 1;
  }
}

// --- sparks ---

void firespark_layer::on_create() {
  set_sprite("spr_firespark");
  depth = -6;
  look_.seed(rng().raw());
}

void firespark_layer::add(double px, double py) {
  Random& r = rng();
  const double u3 = r.u(3);
  // Braces evaluate left to right, so the draws keep a fixed order, with u(3) taken before them.
  // Reordering them would change the random results that follow.
  firespark s{static_cast<float>(px + r.u(5) - 2.5), static_cast<float>(py), static_cast<float>(r.u(1) - 0.5),
              static_cast<float>(-r.u(0.2)), 0};
  // Gives 3 to about 21 frames; squaring u3 makes long lives rarer. Draws of 4 and 2 give 4 + 3 +
  // 4 = 11.
  s.life = static_cast<int>(r.u(10) + 3 + u3 * u3);
  sparks_.push_back(s);
}

void firespark_layer::on_step() {
  for (std::size_t i = 0; i < sparks_.size();) {
    firespark& s = sparks_[i];
    if (s.life < 0) {
      // The last spark fills the gap, which avoids shifting the rest. i stays put so that the
      // moved spark is tested too.
      s = sparks_.back();
      sparks_.pop_back();
      continue;
    }
    s.life -= 1;
    s.y += s.dy;
    s.dy += s.ay;
    ++i;
  }
}

void firespark_layer::on_draw() {
  Canvas& c = canvas();
  for (const firespark& s : sparks_) c.sprite(sprite, std::round(look_.u(4)), s.x, s.y);
}

void create_firespark(Game& game, double x, double y) {
  // A reference into the game's state, so storing the id below lets later calls find the same
  // layer.
  Handle& h = game.state<SparkLayer>().h;
  auto* layer = game.find_as<firespark_layer>(h);
  if (!layer) {
    layer = game.create<firespark_layer>(0, 0);
    h = layer->id();
  }
  layer->add(x, y);
}

void register_napalm_kinds(KindTable& table) { table.add<napalm_bomb>("napalm_bomb"); }

}  // namespace korv
