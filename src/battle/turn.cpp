/*
 * Tells when the field is quiet, whose shot and whose input it is, and whether the round is over,
 * and launches shots with a trace line. Every answer is worked out afresh from the globals and
 * from which instances exist. The caller that fires changes `turn` itself, so a shot in flight
 * belongs to the side that `turn` no longer names.
 */
#include "battle/turn.h"

#include "arsenal/kinds.h"
#include "arsenal/single_shot.h"
#include "battle/cannoncontroller.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/projectile.h"
#include "battle/tank_body.h"

namespace korv {

bool ready(Game& game) {
  return !game.exists<missile_parent>() && !game.exists<other_projectile>() &&
         !game.exists<size1_explosion_parent>() && !game.exists<size2_explosion_parent>() &&
         !game.exists<size4_explosion_parent>();
}

void gameover(Game& game) {
  Globals& g = globals(game);
  // Cleared on each call, so a round that leaves neither tank reaches the results screen with 0
  // and no badge is drawn.
  g.win = 0;
  const bool player = body_of(game, kLeft) != nullptr;
  const bool computer = body_of(game, kRight) != nullptr;
  if (player && computer) return;
  auto* c = game.find_as<cannoncontroller>(g.creator);
  // Counted before the event and the results screen, which shows turn_round - 1: after the first
  // round 2 is stored and 1 is shown.
  if (c) ++c->turn_round;
  if (player) {
    g.win = 1;
    if (c) ++c->rounds_won;
    givepoints(game, 600, g.creator, "round_win");
  } else if (computer) {
    g.win = 2;
    if (c) ++c->rounds_won2;
    givepoints1(game, 600, g.creator, "round_win");
  }
  game.trace().event(game.frame_count(), "round_end", {{"win", g.win}, {"turn_round", c ? c->turn_round : 0}});
  game.goto_screen("scores");
}

int shooting_side(Game& game) { return globals(game).turn == 0 ? kLeft : kRight; }

int input_owner(Game& game) {
  if (!person_opponent(game)) return kLeft;
  const std::string& screen = game.screen();
  if (screen == "store") return globals(game).buyer_side == kRight ? kRight : kLeft;
  if (screen != "room_game") return kLeft;
  // With `turn` 1 the shooter is the right side, so a quiet field gives the input to the left;
  // once its shot sets `turn` to 0, the left is the shooter and keeps the input until the field is
  // quiet again.
  const int shooter = shooting_side(game);
  return ready(game) ? other_side(shooter) : shooter;
}

Instance* shoot(Game& game, const std::string& kind, double x, double y, double dir, double speed) {
  Instance* s = spawn_kind(game, kind, x, y);
  s->motion_set(dir, speed);
  s->gravity = globals(game).worldGravity;
  s->gravity_direction = 270;
  return s;
}

Instance* fire_shot(Game& game, const std::string& side, const std::string& weapon, const std::string& kind,
                    double x, double y, double dir, double speed) {
  const bool stand_in = !kind_registered(kind);
  Instance* s = shoot(game, kind, x, y, dir, speed);
  if (stand_in) {
    game.trace().event(game.frame_count(), "shot",
                       {{"side", side}, {"weapon", weapon}, {"kind", kind}, {"x", x}, {"y", y}, {"direction", dir},
                        {"speed", speed}, {"stand_in", true}});
  } else {
    game.trace().event(game.frame_count(), "shot",
                       {{"side", side}, {"weapon", weapon}, {"kind", kind}, {"x", x}, {"y", y}, {"direction", dir},
                        {"speed", speed}});
  }
  return s;
}

}  // namespace korv
