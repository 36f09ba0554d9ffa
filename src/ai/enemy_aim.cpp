#include "ai/enemy_aim.h"

#include <cmath>
#include <string>

#include "ai/enemy.h"
#include "ai/enemy_aim_math.h"
#include "ai/enemy_per.h"
#include "ai/enemy_weapon.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/turn.h"
#include "fx/effects.h"
#include "player/tank.h"
#include "runtime/assets.h"
#include "runtime/math.h"

namespace korv {

namespace {

constexpr int kSweepFrames = 360;
constexpr double kSweepStart = 100;
constexpr double kSecondSweepPower = 5.8;
constexpr double kRestPower = 5.2;

bool quiet_turn(enemy& e) { return globals(e).turn == 0 && ready(e.game()); }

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

// What both kinds of shot do once the shell is away.
void after_shot(enemy& e) {
  Globals& g = globals(e);
  roll_camera(e.game(), 359);
  e.alarm[1] = 10;
  g.turn = 1;
  g.aturn = 1;
  g.shootround += 1;
  e.time = kSweepFrames;
  e.time2 = 0;
  e.alarm[0] = 120;
  if (e.delay == e.maxdelay) e.delay = 0;
}

// The shot of a sweep whose path met the player's tank.
void sweep_shot(enemy& e) {
  Game& game = e.game();
  Globals& g = globals(e);
  const std::string kind = enemy_weapon(game);
  const std::string id = weapon_of_kind(kind);
  double dir = g.dir + e.sapma + g.windspeed / 2.0;
  double speed = g.pwr;
  if (g.dif == 0) {
    dir += e.rng().range(-3, 3);
    speed += e.rng().range(-1.5, 1.5);
  }
  const double sx = e.gun_ex + lengthdir_x(e.offset, g.dir), sy = e.gun_ey + lengthdir_y(e.offset, g.dir);
  if (Instance* shell = fire_shot(game, "enemy", id, kind, sx, sy, dir, speed)) shell->gravity = e.grav;
  fx::effect(game, fx::Effect::Smoke, fx::Size::Small, e.gun_ex, e.gun_ey, Color{64, 64, 64});
  e.audio().play("shooting");
  after_shot(e);
}

// Both sweeps ran out: a lob computed straight at the player's tank.
void fallback_lob(enemy& e, const tank& target) {
  Game& game = e.game();
  Globals& g = globals(e);
  const std::string kind = enemy_weapon(game);
  const double sx = e.gun_ex + lengthdir_x(14, g.dir), sy = e.gun_ey + lengthdir_y(14, g.dir);
  Lob lob = lob_towards(target.x - e.x, target.y - e.y);
  // No lob reaches a tank straight above or below: the sweep's own aim goes instead.
  double dir = lob.ok ? lob.theta : g.dir;
  double speed = lob.ok ? lob.speed : g.pwr;
  if (lob.ok) {
    if (g.dif == 0) dir += e.rng().range(-3, 3);
    else if (g.dif == 1) dir += e.sapma;
  }
  if (Instance* shell = fire_shot(game, "enemy", weapon_of_kind(kind), kind, sx, sy, dir, speed))
    shell->gravity = lob_gravity(g.dif);
  e.audio().play("shooting");
  Aim aim = aim_after_lob(dir, speed);
  g.dir = aim.dir;
  g.pwr = aim.pwr;
  after_shot(e);
}

}  // namespace

void enemy_aim_step(enemy& e) {
  Globals& g = globals(e);
  e.sapma = draw_sapma(e.rng(), g.dif, early_shot(g.shootround, g.thealth));
  if (!quiet_turn(e)) return;
  e.time -= 1;
  tank* player = e.game().first<tank>();
  if (e.time <= 0 && player) {
    g.dir = kSweepStart;
    g.pwr = kSecondSweepPower;
    e.time = kSweepFrames;
    e.time2 += 1;
  }
  if (e.time2 >= 2 && player) fallback_lob(e, *player);
}

void enemy_aim_draw(enemy& e) {
  Globals& g = globals(e);
  if (!quiet_turn(e)) return;
  Game& game = e.game();
  tank* player = game.first<tank>();
  const bool hit = player && path_meets(e.gun_ex, e.gun_ey, g.dir, g.pwr, e.grav, player->bbox());
  g.dir += 0.1;
  if (hit) sweep_shot(e);
}

void enemy_aim_alarm(enemy& e, int index) {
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
