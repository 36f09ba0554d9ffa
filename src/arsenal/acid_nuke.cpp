/*
 * Flies the two bombs and plays the flash that the second one leaves. The acid bomb has a step of
 * its own because it must live on after touching down; the small nuke borrows contact_bomb's step
 * and adds its glow and its contact action. On contact it hands over to a nuke at the same spot,
 * whose alarm later brings the explosion and the shake. Particle systems are kept as handles and
 * looked up before they emit, so one that has gone is passed over.
 */
#include "arsenal/acid_nuke.h"

#include "arsenal/blast_tick.h"
#include "arsenal/kinds.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "fx/effects.h"
#include "fx/particles.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

namespace {

constexpr fx::ParticleType kAcid{.shape = fx::Shape::Soft,
                                 .size = {0.01, 0.3, 0.01},
                                 .color = {c_lime, c_green, c_teal},
                                 .alpha = {0.8, 0.6, 0},
                                 .speed = {1, 2, -0.1},
                                 .direction = {0, 360},
                                 .additive = true,
                                 .life = {45, 60}};

constexpr fx::ParticleType kNukeGlow{.shape = fx::Shape::Soft,
                                     .size = {0.2, 0.4, -0.001},
                                     .color = {c_yellow, c_yellow, c_yellow},
                                     .alpha = {0, 0.2, 0.1},
                                     .speed = {0.5, 1, 0.1},
                                     .direction = {80, 100, 0, 2.5},
                                     .life = {20, 30}};

// Compared with `rest`, which goes no further than 240: a tick set later than that would never
// come.
constexpr int kAcidTicks[] = {60, 120, 180};

}  // namespace

// --- Acid Bomb ---

void acid_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_acid_bomb");
  drip_ = fx::attach(*this, kAcid)->id();
}

void acid_bomb::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (auto* s = g.find_as<fx::ParticleSystem>(drip_))
    s->emit(fx::Emitter::ellipse(x - 4, y - 4, x + 4, y + 4, fx::Spread::Bell), 0, 1 + rng().irandom(1));
  if (full_contact(*this, ground_y)) {
    rest += 1;
    set_speed(0);
    gravity = 0;
    for (int at : kAcidTicks) {
      if (rest != at) continue;
      blast_tick(*this, pwr, 30);
      if (in_a_tank(g, x, y)) audio().play("snd_bounce");
    }
    if (rest >= 240) {
      destroy();
      return;
    }
  }
  // Frames at rest count here too, so a late landing can cut the ticks short: touching down with
  // `kontrol` at 900, it reaches 1000 when `rest` is 100, after the tick at 60 only.
  kontrol += 1;
  if (kontrol >= 1000) {
    destroy();
    return;
  }
  wind_drift(*this);
}

void acid_bomb::on_draw() {
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

void acid_bomb::on_destroy() {
  fx::release(game(), drip_);
  fx::effect(game(), fx::Effect::Smoke, fx::Size::Small, x, y, c_gray);
}

// --- Smale Nuke ---

void small_nuke::on_create() {
  missile_parent::on_create();
  set_sprite("spr_small_nuke");
  glow_ = fx::attach(*this, kNukeGlow)->id();
}

void small_nuke::in_flight() {
  if (auto* s = game().find_as<fx::ParticleSystem>(glow_)) {
    // Without a sprite the box shrinks to the point (x, y).
    const double w = sprite ? sprite->w : 0, h = sprite ? sprite->h : 0;
    s->emit(fx::Emitter::box(x, y, x + w, y + h), 0, 5);
  }
}

void small_nuke::on_contact() {
  audio().play("explation");
  destroy();
  game().create<nuke>(x, y);
}

void small_nuke::on_destroy() {
  // The glow goes with the bomb, all at once.
  if (Instance* s = game().find(glow_)) s->destroy();
}

// --- the nuke's flash ---

void nuke::on_create() {
  depth = -150;  // over the battle, under the HUD
  alarm[0] = 100;
}

// Starting from 1, it has lost about half by the alarm at frame 100, so the flash is cut off while
// still bright.
void nuke::on_step() { alpha -= 0.005; }

void nuke::on_alarm(int) {
  Game& g = game();
  destroy();
  if (Instance* blast = lookup_index(g, "size4_explosion", x, y)) blast->visible = false;
  g.create<earthquake>(x, y);
}

void nuke::on_draw() {
  draw_screen_flash(*this, alpha, make_color_rgb(255, 255, static_cast<int>(100 * alpha)), c_yellow, c_yellow);
}

void draw_screen_flash(Instance& self, double alpha, Color wash, Color centre, Color rim) {
  Canvas& c = self.canvas();
  c.set_blend(Blend::Add);
  c.set_alpha(alpha);
  c.set_color(wash);
  c.rect(c.view_x() - 100, c.view_y() - 100, c.view_x() + kScreenWidth + 100, c.view_y() + kScreenHeight + 100);
  // The disc is blended over the wash, not added to it. Alpha and colour go back to 1 and white at
  // the end, as the canvas keeps them for whatever is drawn next.
  c.set_blend(Blend::Normal);
  c.set_alpha(alpha + 0.05);
  c.circle_colored(self.x, self.y, 40, centre, rim);
  c.set_alpha(1);
  c.set_color(c_white);
}

void register_acid_nuke_kinds(KindTable& table) {
  table.add<acid_bomb>("acid_bomb");
  table.add<small_nuke>("small_nuke");
}

}  // namespace korv
