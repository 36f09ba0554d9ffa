#include "battle/launch.h"

#include <cstddef>
#include <iterator>
#include <map>

#include "battle/globals.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "runtime/game.h"

namespace korv {

namespace {

// Every body asked about the tanks so far, with the tank it is still leaving: its shooter
// while it has not yet been outside it, noone otherwise. Bodies long gone are dropped as
// the list grows.
struct Launches {
  std::map<Handle, Handle> leaving;
  std::size_t tidy_at = 64;
};

// The tank `body` is still leaving, or noone. A body is first asked about the tanks in its
// first update, where it still stands at its start: a start inside the shooter that it
// still stands in is its launch.
Handle still_leaving(const Instance& body) {
  Game& g = body.game();
  Launches& l = g.state<Launches>();
  auto it = l.leaving.find(body.id());
  if (it == l.leaving.end()) {
    if (l.leaving.size() >= l.tidy_at) {
      for (auto i = l.leaving.begin(); i != l.leaving.end();) i = g.find(i->first) ? std::next(i) : l.leaving.erase(i);
      l.tidy_at = 2 * l.leaving.size() + 64;
    }
    const Instance* s = shooter_tank(g);
    const bool launching = s && s->point_in(body.xstart, body.ystart) && s->point_in(body.x, body.y);
    it = l.leaving.emplace(body.id(), launching ? s->id() : noone).first;
  }
  if (it->second != noone) {
    const Instance* s = g.find(it->second);
    if (!s || !s->point_in(body.x, body.y)) it->second = noone;  // out: from now on it meets it
  }
  return it->second;
}

}  // namespace

tank_body* shooter_tank(Game& game) { return body_of(game, shooting_side(game)); }

tank_body* tank_met(const Instance& body, int side) {
  tank_body* t = body_of(body.game(), side);
  // `t` when the body's point is inside it, unless the body is still leaving it.
  const Handle out_of = still_leaving(body);
  return t && t->point_in(body.x, body.y) && t->id() != out_of ? t : nullptr;
}

tank_body* a_tank_met(const Instance& body) {
  if (tank_body* t = tank_met(body, kLeft)) return t;
  return tank_met(body, kRight);
}

}  // namespace korv
