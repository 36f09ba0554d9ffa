#include "arsenal/volleys.h"

#include "arsenal/kinds.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "runtime/audio.h"

namespace korv {

// --- Tree Shot, Five Shoot ---

void tree_shot::on_create() {
  set_sprite("spr_tree_shot");
  image_speed = 0;
  alarm[0] = 1;
}

void five_shot::on_create() {
  tree_shot::on_create();
  set_sprite("spr_five_shot");
  shells_ = 5;
}

namespace {
struct Fan {
  double dir, speed;
};
constexpr Fan kTreeFan[] = {{0, 0}, {-2, 0.05}, {2, -0.05}};
constexpr Fan kFiveFan[] = {{0, 0}, {-2, 0.05}, {-4, 0.1}, {2, -0.05}, {4, -0.1}};
}  // namespace

void tree_shot::on_alarm(int) {
  destroy();
  const double d = direction(), s = speed();
  const Fan* fan = shells_ == 5 ? kFiveFan : kTreeFan;
  for (int i = 0; i < shells_; ++i) shoot(game(), "single_shot", x, y, d + fan[i].dir, s + fan[i].speed);
}

// --- volley launchers ---

machine_gune::machine_gune() {
  computer_ = true;
  sound_first_ = true;
  smoke_ = Smoke::None;
}
bomb_mirv2::bomb_mirv2() { fires_ = "bomb_mirv"; }
bomb_mirv2e::bomb_mirv2e() {
  fires_ = "bomb_mirv";
  computer_ = true;
  smoke_ = Smoke::AtStart;
}

void volley_launcher::on_create() { visible = false; }

void volley_launcher::on_step() {
  if (updates == 0) fire(0);
  ++updates;
  if (updates % 20 == 0 && updates <= 80) fire(updates / 20);
  if (updates == 100) alarm[0] = 1;
}

void volley_launcher::on_alarm(int) { destroy(); }

void volley_launcher::fire(int shot) {
  struct Offset {
    double dir, speed;
  };
  static constexpr Offset kOffsets[] = {{0, 0}, {2, 0.15}, {-2, -0.15}, {3, 0.3}, {-1, -0.1}};
  Globals& g = globals(*this);
  const Offset o = kOffsets[shot];
  // A person's volley follows the aim of the person who fired it, as it stands now: the
  // player's, unless a second person plays the right tank and it is their shot.
  const int side = person_opponent(game()) ? shooting_side(game()) : kLeft;
  const PersonControls aim = person_controls(g, side);
  // The right-hand person's volley spreads as the player's does, turned to face left.
  const double facing = side == kRight ? -1 : 1;
  const double dir = computer_ ? g.dir + o.dir : aim.angle + facing * o.dir;
  const double spd = computer_ ? g.pwr - o.speed : aim.charge + o.speed;
  shoot(game(), fires_, xstart, ystart, dir, spd);
  // The fire control already made the first shot's sound and smoke.
  if (shot > 0 || sound_first_) audio().play("shooting");
  if (shot > 0 && smoke_ != Smoke::None) {
    double sx = xstart, sy = ystart;
    if (smoke_ == Smoke::AtGun) {
      // The player's gun point as last drawn; the right-hand tank's while it stands.
      sx = g.gun_x;
      sy = g.gun_y;
      if (side == kRight) {
        const tank_body* t = body_of(game(), kRight);
        sx = t ? t->gun_x : xstart;
        sy = t ? t->gun_y : ystart;
      }
    }
    fx::effect(game(), fx::Effect::Smoke, fx::Size::Small, sx, sy, c_dkgray);
  }
}

// --- Flare Bomb ---

void flare_bomb::on_create() {
  set_sprite("spr_flare_bomb");
  image_speed = 0;
}

void flare_bomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    set_hspeed(0);
    set_vspeed(-3);
    audio().play("explation");
    alarm[0] = 2;
  }
  wind_drift(*this);
}

void flare_bomb::on_alarm(int) {
  destroy();
  for (double d : {92.0, 94.0, 90.0, 88.0, 86.0}) shoot(game(), "single_shot", x, y, d, 3);
}

void register_volley_kinds(KindTable& table) {
  table.add<tree_shot>("tree_shot");
  table.add<five_shot>("five_shot");
  table.add<machine_gunt>("machine_gunt");
  table.add<machine_gune>("machine_gune");
  table.add<bomb_mirv2>("bomb_mirv2");
  table.add<bomb_mirv2e>("bomb_mirv2e");
  table.add<flare_bomb>("flare_bomb");
}

}  // namespace korv
