#include "arsenal/frogs.h"

#include <cmath>

#include "arsenal/kinds.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "fx/effects.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"
#include "terrain/ground.h"

namespace korv {

namespace {

constexpr double kFrogReach = 136;
constexpr double kFrogGravity = 0.05;

bool body_contact(Instance& self) { return full_contact(self, find_ground(self.game(), self.x)); }

// In the air a frog turns to the way it hops (the rotated image); at rest it sits upright
// on its feet, facing the way it was going.
void draw_frog(Instance& self) {
  if (self.speed() == 0) {
    const double facing = lengthdir_x(1, self.direction()) < -1e-9 ? -1 : 1;
    self.canvas().sprite(self.assets().sprite("spr_frog_sit"), 0, self.x, self.y, facing, 1);
  } else {
    draw_rotated(self);
  }
  draw_offscreen_arrow(self);
}

}  // namespace

// --- the bomb ---

void frog_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_frog_bomb");
  image_index = 0;
}

void frog_bomb::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (full_contact(*this, ground_y)) {
    alarm[0] = 120;
    kontrol += 1;
    if (y >= ground_y) y = ground_y;
    set_speed(0);
    gravity = 0;
    if (kontrol == 2) audio().play("snd_frog");
  }
  if (kontrol > 120 || esaskontrol == 1) {
    audio().play("snd_frog");
    destroy();
    const double hs[] = {0, 0.5, 1, -0.6, -1.1};
    for (double h : hs) {
      auto* f = g.create<patla>(x, y - 8);
      f->set_hspeed(h);
      f->set_vspeed(-3);
    }
    return;
  }
  wind_drift(*this);
}

void frog_bomb::on_alarm(int) { esaskontrol = 1; }

void frog_bomb::on_draw() {
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

// --- hopping frogs ---

void patla::on_create() {
  set_sprite("spr_frog");
  image_speed = 0.6;
  gravity = kFrogGravity;
}

void patla::on_step() {
  Game& g = game();
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (body_contact(*this)) {
    sure += 1;
    gravity = 0;
    set_speed(0);
    if (sure == 2) audio().play("snd_frog");
  } else {
    gravity = kFrogGravity;
  }
  if (sure <= 60 || act_ != Act::None) return;
  enemy* e = g.first<enemy>();
  tank* t = g.first<tank>();
  if (!e || !t) {
    // The round is decided: a frog has no one left to leap at, and blowing up beside the
    // survivor could still change who won. It hops off the field.
    leave();
    return;
  }
  if (point_distance(x, y, e->x, e->y) <= kFrogReach)
    act_ = Act::LeapAtEnemy;
  else if (point_distance(x, y, t->x, t->y) <= kFrogReach)
    act_ = Act::LeapAtTank;
  else
    act_ = Act::Explode;
  alarm[0] = 1;
}

void patla::on_alarm(int) {
  Game& g = game();
  enemy* e = g.first<enemy>();
  tank* t = g.first<tank>();
  if (!e || !t) {
    leave();  // a tank went in the meantime: the round is decided
    return;
  }
  // The target is taken where it stands now.
  if (act_ == Act::LeapAtEnemy)
    leap(e->x, e->y);
  else if (act_ == Act::LeapAtTank)
    leap(t->x, t->y);
  else
    explode_here();
}

void patla::leave() {
  fx::effect(game(), fx::Effect::Smoke, fx::Size::Small, x, y, c_green);
  destroy();
}

void patla::leap(double tx, double ty) {
  Game& g = game();
  destroy();
  auto* f = g.create<patla1>(x, y - 4);
  FrogLeap l = frog_leap(x, y, tx, ty, globals(g).worldGravity);
  if (!l.ok) return;  // it stays at rest and blows up after its 20 frames
  f->set_hspeed(l.hspeed);
  f->set_vspeed(l.vspeed);
  f->gravity = 0.042;
  audio().play("snd_frog");
}

void patla::explode_here() {
  Game& g = game();
  destroy();
  g.create<size11_explosion>(x, y);
  audio().play("shooting");
}

void patla::on_draw() { draw_frog(*this); }

FrogLeap frog_leap(double x, double y, double tx, double ty, double gravity) {
  FrogLeap l;
  const double dx = tx - x, dy = ty - y;
  l.a = (radtodeg(korv::atan2(-dy, dx)) + 90) / 2;
  if (dx == 0 && dy <= 0) return l;  // straight above (or on it): a is 90
  const double lift = 2 * (dy + korv::tan(degtorad(l.a)) * dx) / gravity;
  if (!(lift > 0)) return l;
  const double speed = dx / (dcos(l.a) * std::sqrt(lift));
  if (!std::isfinite(speed)) return l;
  // A negative speed launches along a + 180: the lob to a target down and to the left.
  l.ok = true;
  l.hspeed = lengthdir_x(speed, l.a);
  l.vspeed = lengthdir_y(speed, l.a);
  return l;
}

// --- leaping frogs ---

void patla1::on_create() {
  set_sprite("spr_frog");
  image_speed = 0.6;
  gravity = kFrogGravity;
}

void patla1::on_step() {
  Game& g = game();
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (body_contact(*this)) {
    gravity = 0;
    set_speed(0);
    patlama += 1;
    if (patlama >= 20) {
      destroy();
      audio().play("shooting");
      g.create<size11_explosion>(x, y);
    }
  } else {
    gravity = kFrogGravity;
  }
}

void patla1::on_draw() { draw_frog(*this); }

void register_frog_kinds(KindTable& table) { table.add<frog_bomb>("frog_bomb"); }

}  // namespace korv
