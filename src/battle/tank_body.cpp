#include "battle/tank_body.h"

#include <cmath>
#include <vector>

#include "battle/cannoncontroller.h"
#include "battle/drivers.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/projectile.h"
#include "fx/effects.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

namespace {

// The ground contact both tanks share: snap onto the ground and tilt from the probes, or
// rest on the strip level, or fall at 0.5 px per frame^2.
void settle_on_ground(tank_body& self, double probe_lx, double probe_ly, double probe_rx, double probe_ry) {
  const double gy = find_ground(self.game(), self.x);
  if (self.y >= gy) {
    self.y = gy;
    self.tank_angle = angle_difference(point_direction(probe_lx, probe_ly, probe_rx, probe_ry), 0);
    self.set_speed(0);
    self.gravity = 0;
  } else if (in_strip(self.game(), self.x, self.y)) {
    self.y = kStripTop;
    self.tank_angle = 0;
    self.set_speed(0);
    self.gravity = 0;
  } else {
    self.gravity = 0.5;
    self.gravity_direction = 270;
  }
}

template <class L, class R>
void settle_between(tank_body& self) {
  const L* l = self.game().first<L>();
  const R* r = self.game().first<R>();
  settle_on_ground(self, l ? l->x : self.x - 14, l ? l->y : self.y, r ? r->x : self.x + 14, r ? r->y : self.y);
}

}  // namespace

double& tank_body::health() const {
  Globals& g = globals(*this);
  return side == kLeft ? g.thealth : g.ehealth;
}

AmmoMap* tank_body::ammo() const {
  cannoncontroller* c = match_controller(game());
  return c ? c->ammo_of(side) : nullptr;
}

double tank_body::barrel_angle() const {
  Globals& g = globals(*this);
  if (side == kLeft) return g.angle;
  return person() ? g.person2.angle : g.dir;
}

void tank_body::finish_create() {
  set_sprite("spr_tank");
  image_speed = 0;
  depth = 0;
  driver_ = seat_driver(*this);
}

void tank_body::on_step() {
  if (side == kLeft) settle_between<tanksol, tanksag>(*this);
  else settle_between<enemysol, enemysag>(*this);
  ground_y = find_ground(game(), x);
  if (delay < maxdelay) ++delay;
  if (driver_) driver_->step(*this);
}

void tank_body::on_draw() {
  // The gun point is published while drawing: every shot of the side and the touch aim
  // start there. The player's is also the match's `gun_x`, `gun_y`, which rules read.
  gun_x = x + lengthdir_x(14, tank_angle + 90);
  gun_y = y + lengthdir_y(14, tank_angle + 90);
  if (side == kLeft) {
    Globals& g = globals(*this);
    g.gun_x = gun_x;
    g.gun_y = gun_y;
  }
  draw_tank_body(*this, tank_angle, gun_x, gun_y, barrel_angle(), delay, tint);
  if (driver_) driver_->draw(*this);
}

void tank_body::on_alarm(int index) {
  if (driver_) driver_->alarm(*this, index);
}

void tank_body::on_destroy() {
  fx::effect(game(), fx::Effect::Ring, fx::Size::Medium, x, y, side == kLeft ? c_red : tint);
  burst_into_wreck_smoke(game(), x, y);
}

void tank::on_create() {
  side = kLeft;
  if (auto* c = game().find_as<cannoncontroller>(globals(*this).creator)) {
    name = c->name;
    tint = c->tank_color;
  }
  weapon = "ss";
  givepoints(game(), 1200, globals(*this).creator, "battle_start");
  x = std::floor(80 + rng().u(100));
  tank_angle = 0;
  maxdelay = 10;
  delay = 10;
  finish_create();
}

void enemy::on_create() {
  side = kRight;
  Random& r = rng();
  x = kScreenWidth - r.choose({50, 80, 120, 200});
  auto* match = game().find_as<cannoncontroller>(globals(*this).creator);
  if (match && match->opponent == Opponent::person) {
    name = match->name2;
    // The setup keeps the two colours apart; a match made otherwise still tells them apart.
    tint = match->tank_color2 == match->tank_color ? (match->tank_color == c_navy ? c_red : c_navy)
                                                    : match->tank_color2;
  } else {
    // Of its six colours, never the one the player chose: the two tanks always tell apart.
    name = kComputerName;
    std::vector<Color> paints;
    for (Color c : {c_red, c_blue, c_yellow, c_fuchsia, c_green, c_aqua})
      if (!match || !(c == match->tank_color)) paints.push_back(c);
    tint = paints[r.raw() % paints.size()];
  }
  if (match) match->enemy_color = tint;
  weapon = "ss";
  tank_angle = 0;
  delay = maxdelay = 10;
  givepoints1(game(), 1200, globals(*this).creator, "battle_start");
  finish_create();
}

void body_probe::on_step() {
  const tank_body* t = body_of(game(), side_);
  x = t ? t->x + dx_ : rest_;
  y = t ? find_ground(game(), x) : rest_;
}

tank_body* body_of(Game& game, int side) {
  if (side == kLeft) return game.first<tank>();
  return game.first<enemy>();
}

tank_body* controlled_body(Game& game) {
  tank_body* b = body_of(game, controls_side(game));
  return b && b->person() ? b : nullptr;
}

bool turn_of(Game& game, int side) { return globals(game).turn == (side == kLeft ? 1 : 0); }

void draw_tank_body(Instance& self, double tank_angle, double gun_x, double gun_y, double barrel_angle, int delay,
                    Color tint) {
  Canvas& c = self.canvas();
  const Assets& a = self.assets();
  c.sprite(a.sprite("spr_gun1"), delay - 1, gun_x, gun_y, 1, 1, barrel_angle, tint);
  c.sprite(a.sprite("spr_tank"), 0, self.x, self.y, 1, 1, tank_angle, tint);
  // The tracks keep their steel colour whatever the paint of the hull.
  c.sprite(a.sprite("spr_tank_tracks"), 0, self.x, self.y, 1, 1, tank_angle);
}

void burst_into_wreck_smoke(Game& game, double x, double y) {
  fx::effect(game, fx::Effect::Flare, fx::Size::Large, x, y - 8, make_color_rgb(255, 170, 60));
  fx::effect(game, fx::Effect::Smoke, fx::Size::Large, x, y - 6, make_color_rgb(72, 68, 64));
}

}  // namespace korv
