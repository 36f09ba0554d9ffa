#include "battle/cannoncontroller.h"

#include "arsenal/registry.h"
#include "battle/globalcontroller.h"
#include "battle/globals.h"
#include "player/tank.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"

namespace korv {

void cannoncontroller::on_create() {
  persistent = true;
  visible = false;
  globals(*this).creator = id();
  initammo(game(), ammo);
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

}  // namespace korv
