// The computer's turn: the clock that runs while its turn is quiet, the sweep that lowers
// its barrel 0.1 degree a frame until a shell's path would pass through the player's tank,
// the stronger second sweep, and the lob it falls back on when both sweeps find nothing.
#include <cmath>
#include <string>

#include "ai/computer_driver.h"
#include "ai/enemy_aim_math.h"
#include "ai/enemy_per.h"
#include "ai/enemy_weapon.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "runtime/assets.h"
#include "runtime/math.h"

namespace korv {

namespace {

constexpr int kSweepFrames = 360;
constexpr double kSweepStart = 100;
constexpr double kSecondSweepPower = 5.8;
constexpr double kRestPower = 5.2;

bool quiet_turn(tank_body& e) { return globals(e).turn == 0 && ready(e.game()); }

void roll_camera(Game& game, double deg) {
  Canvas& c = game.canvas();
  c.set_view(c.view_x(), c.view_y(), deg);
}

// The weapon id behind a projectile kind of the computer's arsenal, for the shot's log.
std::string weapon_of_kind(const std::string& kind) {
  for (int s = 0; s < kEnemySlots; ++s)
    if (kind == enemy_slot(s).kind) return enemy_slot(s).id;
  return kind;
}

}  // namespace

// What both kinds of shot do once the shell is away.
void computer_driver::after_shot(tank_body& e) {
  Globals& g = globals(e);
  roll_camera(e.game(), 359);
  e.alarm[1] = 10;
  g.turn = 1;
  g.aturn = 1;
  g.shootround += 1;
  time = kSweepFrames;
  time2 = 0;
  e.alarm[0] = 120;
  if (e.delay == e.maxdelay) e.delay = 0;
}

// The shot of a sweep whose path met the player's tank.
void computer_driver::sweep_shot(tank_body& e) {
  Game& game = e.game();
  Globals& g = globals(e);
  const std::string kind = enemy_weapon(game);
  const std::string id = weapon_of_kind(kind);
  double dir = g.dir + sapma + g.windspeed / 2.0;
  double speed = g.pwr;
  if (g.dif == 0) {
    dir += e.rng().range(-3, 3);
    speed += e.rng().range(-1.5, 1.5);
  }
  const double sx = e.gun_x + lengthdir_x(offset, g.dir), sy = e.gun_y + lengthdir_y(offset, g.dir);
  if (Instance* shell = fire_shot(game, "enemy", id, kind, sx, sy, dir, speed)) shell->gravity = grav;
  fx::effect(game, fx::Effect::Smoke, fx::Size::Small, e.gun_x, e.gun_y, Color{64, 64, 64});
  e.audio().play("shooting");
  after_shot(e);
}

// Both sweeps ran out: a lob computed straight at the player's tank.
void computer_driver::fallback_lob(tank_body& e, const tank_body& target) {
  Game& game = e.game();
  Globals& g = globals(e);
  const std::string kind = enemy_weapon(game);
  const double sx = e.gun_x + lengthdir_x(14, g.dir), sy = e.gun_y + lengthdir_y(14, g.dir);
  Lob lob = lob_towards(target.x - e.x, target.y - e.y);
  // No lob reaches a tank straight above or below: the sweep's own aim goes instead.
  double dir = lob.ok ? lob.theta : g.dir;
  double speed = lob.ok ? lob.speed : g.pwr;
  if (lob.ok) {
    if (g.dif == 0) dir += e.rng().range(-3, 3);
    else if (g.dif == 1) dir += sapma;
  }
  if (Instance* shell = fire_shot(game, "enemy", weapon_of_kind(kind), kind, sx, sy, dir, speed))
    shell->gravity = lob_gravity(g.dif);
  e.audio().play("shooting");
  Aim aim = aim_after_lob(dir, speed);
  g.dir = aim.dir;
  g.pwr = aim.pwr;
  after_shot(e);
}

void computer_driver::step(tank_body& e) {
  Globals& g = globals(e);
  sapma = draw_sapma(e.rng(), g.dif, early_shot(g.shootround, g.thealth));
  if (!quiet_turn(e)) return;
  time -= 1;
  tank_body* player = body_of(e.game(), kLeft);
  if (time <= 0 && player) {
    g.dir = kSweepStart;
    g.pwr = kSecondSweepPower;
    time = kSweepFrames;
    time2 += 1;
  }
  if (time2 >= 2 && player) fallback_lob(e, *player);
}

void computer_driver::aim_draw(tank_body& e) {
  Globals& g = globals(e);
  if (!quiet_turn(e)) return;
  tank_body* player = body_of(e.game(), kLeft);
  const bool hit = player && path_meets(e.gun_x, e.gun_y, g.dir, g.pwr, grav, player->bbox());
  g.dir += 0.1;
  if (hit) sweep_shot(e);
}

void computer_driver::alarm(tank_body& e, int index) {
  Globals& g = globals(e);
  if (index == 0) {
    g.dir = kSweepStart;
    g.pwr = kRestPower;
    e.game().each<round>([](round& r) { r.sabit = 0; });
  } else if (index == 1) {
    roll_camera(e.game(), 0);
  }
}

}  // namespace korv
