#include "battle/cannoncontroller.h"

#include "arsenal/registry.h"
#include "battle/globalcontroller.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"

namespace korv {

const char* opponent_name(Opponent o) { return o == Opponent::person ? "person" : "computer"; }

void cannoncontroller::on_create() {
  persistent = true;
  visible = false;
  globals(*this).creator = id();
  initammo(game(), ammo);
  initammo(game(), ammo2);
  // The game asks every frame whose input it is: the match knows.
  game().set_input_side_rule(input_owner);
}

void cannoncontroller::on_screen_start() {
  Game& g = game();
  // A shake still running when the last screen ended would leave the view offset.
  canvas().set_view(0, 0, 0);
  if (g.screen() == "store" || g.screen() == "room_setup") return;
  if (!g.exists<spawnpoint>()) return;
  // x before y: one draw a statement, as the order of a call's arguments is the compiler's.
  const double px = rng().u(kScreenWidth);
  spawnpoint* p = g.nearest<spawnpoint>(px, rng().u(kScreenHeight));
  g.create<tank>(p->x, p->y);
  p->destroy();
}

const std::string& cannoncontroller::right_name() const {
  static const std::string computer = kComputerName;
  return opponent == Opponent::person ? name2 : computer;
}

AmmoMap* cannoncontroller::ammo_of(int side) {
  if (side == 0) return &ammo;
  return opponent == Opponent::person ? &ammo2 : nullptr;
}

namespace {
std::string hex(Color c) {
  static const char* digits = "0123456789abcdef";
  std::string s = "#";
  for (int v : {c.r, c.g, c.b}) {
    s += digits[v / 16];
    s += digits[v % 16];
  }
  return s;
}
}  // namespace

void cannoncontroller::announce() {
  if (announced_) return;
  announced_ = true;
  // The computer's colour is its own choice at every battle: the log names its driver only.
  const bool person = opponent == Opponent::person;
  game().trace().event(game().frame_count(), "match_start",
                       {{"rounds", turn_maxround}, {"driver", "person"}, {"name", name}, {"color", hex(tank_color)},
                        {"driver2", opponent_name(opponent)}, {"name2", right_name()},
                        {"color2", person ? hex(tank_color2) : std::string()}});
}

cannoncontroller* open_match_here(Game& game, double x, double y) {
  auto* c = game.create<cannoncontroller>(x, y);
  c->opponent = opponent_preset(game).opponent;
  const MatchPreset& p = match_preset(game);
  if (p.name) c->name = *p.name;
  if (p.colour) c->tank_color = *p.colour;
  if (p.name2) c->name2 = *p.name2;
  if (p.colour2) c->tank_color2 = *p.colour2;
  if (p.online) {
    c->online = true;
    c->opponent = Opponent::person;
    c->turn_maxround = p.rounds;
    globals(game).wind = p.wind;
  }
  if (c->opponent == Opponent::person) c->enemy_color = c->tank_color2;
  return c;
}

cannoncontroller* match_controller(Game& game) { return game.first<cannoncontroller>(); }

bool person_opponent(Game& game) {
  const cannoncontroller* c = match_controller(game);
  return c && c->opponent == Opponent::person;
}

bool online_match(Game& game) {
  const cannoncontroller* c = match_controller(game);
  return c && c->online;
}

}  // namespace korv
