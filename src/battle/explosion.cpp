#include "battle/explosion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/cannoncontroller.h"
#include "battle/effects.h"
#include "battle/globals.h"
#include "runtime/math.h"
#include "runtime/services.h"

namespace korv {

// --- the kinds ---

size1_explosion_parent::size1_explosion_parent() {
  pwr = 1.3;
  r = 16;
  f = 5;
  sprite_name_ = "spr_explosion1";
}
size2_explosion_parent::size2_explosion_parent() {
  pwr = 2;
  r = 20;
  f = 6;
  sprite_name_ = "spr_explosion2";
  kind_ = "size2_explosion";
}
size4_explosion_parent::size4_explosion_parent() {
  pwr = 8;
  damage_radius_ = 45;
  r = 40;
  f = 9;
  sprite_name_ = "spr_explosion4";
  kind_ = "size4_explosion";
}
// One point within 30 px: any power of 0.31 or more reaches the whole radius; 1 keeps the
// rounded damage at 1 or more everywhere inside it.
size10_explosion_parent::size10_explosion_parent() {
  pwr = 1;
  one_point_ = true;
  r = 12;
  f = 4;
  sprite_name_ = "spr_explosion10";
  kind_ = "size10_explosion";
}

void explosion_base::on_create() {
  Game& g = game();
  g.trace().event(g.frame_count(), "explosion",
                  {{"kind", kind_}, {"x", x}, {"y", y}});
  // The shooter's opponent is hit first, so a shot that destroys both ends with the
  // opponent's damage credited before one's own.
  each_tank_hit(g, [&](tank_body& t) {
    if (one_point_) calc_damage_1p(t, *this, pwr, damage_radius_);
    else calc_damage(t, *this, pwr, damage_radius_);
  });
  set_sprite(sprite_name_);
  image_speed = 0.4;
  image_index = 0;
  if (one_point_) image_blend = make_color_rgb(255, 155, 0);
  bullet = 0;
  ground_hit(*this, *this);
}

void explosion_base::on_animation_end() {
  ground_reset(*this, *this);
  destroy();
}

void size11_explosion::on_create() {
  game().trace().event(game().frame_count(), "explosion", {{"kind", "size11_explosion"}, {"x", x}, {"y", y}});
  set_sprite("spr_explosion11");
  r = 20;
  f = 5;
  bullet = 0;
  ground_hit(*this, *this);
}

void size11_explosion::on_step() {
  // The right-hand tank is tried first.
  for (int side : {kRight, kLeft}) {
    tank_body* t = body_of(game(), side);
    if (!t || !touching(*t)) continue;
    ground_reset(*this, *this);
    destroy();
    givedamage(*t, 3);
    return;
  }
}

void size11_explosion::on_animation_end() {
  ground_reset(*this, *this);
  destroy();
}

Instance* lookup_index(Game& game, const std::string& name, double x, double y) {
  if (name == "size1_explosion") return game.create<size1_explosion>(x, y);
  if (name == "size2_explosion") return game.create<size2_explosion>(x, y);
  if (name == "size4_explosion") return game.create<size4_explosion>(x, y);
  return nullptr;
}

// --- damage ---

int blast_points(double tank_x, double tank_y, double tank_angle, double ex, double ey, double pwr, double radius) {
  const double hx = tank_x + lengthdir_x(9, tank_angle + 90);
  const double hy = tank_y + lengthdir_y(9, tank_angle + 90);
  const double d = point_distance(hx, hy, ex, ey);
  if (d > radius) return 0;
  const double base = pwr * 4;
  return static_cast<int>(std::round(base * korv::atan(13.0 / std::max(d, 13.0))));
}

void calc_damage(tank_body& self, const Instance& partner, double pwr, double radius) {
  int d = blast_points(self.x, self.y, self.tank_angle, partner.x, partner.y, pwr, radius);
  if (d > 3) givedamage(self, d);
}
void calc_damage_1p(tank_body& self, const Instance& partner, double pwr, double radius) {
  if (blast_points(self.x, self.y, self.tank_angle, partner.x, partner.y, pwr, radius) > 0) givedamage(self, 1);
}

namespace {
std::string whole(double v) { return std::to_string(static_cast<long long>(std::round(v))); }
}  // namespace

void givedamage(tank_body& target, double points) {
  Game& g = target.game();
  Globals& gl = globals(g);
  double& health = target.health();
  health -= points;
  const int shooter = shooting_side(g);
  const bool by_opponent = shooter != target.side;
  floattext(g, target.x, target.y - 10, by_opponent ? whole(points) : "-" + whole(points),
            by_opponent ? c_white : c_red);
  g.trace().event(g.frame_count(), "damage",
                  {{"target", target.log_name()}, {"amount", points}, {"turn", gl.turn}, {"health", health < 1 ? 0.0 : health}});
  if (by_opponent) pay(g, shooter, points * 25, gl.creator);
  // A person feels their tank hit: harder and longer the more it took, hardest at the end.
  // Only the device hears of it; nothing comes back into the match.
  if (target.person()) {
    const bool last = health < 1;
    services(g).buzz(last ? 1.0 : std::min(1.0, 0.3 + points / 40),
                     last ? 600 : 150 + 4 * static_cast<int>(std::min(points, 50.0)));
  }
  if (health < 1) {
    health = 0;
    g.trace().event(g.frame_count(), "destroyed", {{"tank", target.log_name()}});
    target.destroy();
  }
}

void pay(Game& game, int side, double amount, Handle account, const char* reason) {
  auto* c = game.find_as<cannoncontroller>(account);
  if (!c) return;
  double& m = c->money_of(side);
  m += amount;
  if (m < 0) m = 0;
  // A zero award (damage from one's own shot) changes nothing a player sees.
  if (amount != 0)
    game.trace().event(game.frame_count(), "money",
                       {{"account", side == 1 ? "money2" : "money"}, {"delta", amount}, {"total", m},
                        {"reason", reason}});
}

}  // namespace korv
