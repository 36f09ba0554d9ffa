#include "battle/globalcontroller.h"

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "runtime/game.h"
#include "runtime/random.h"

namespace korv {

void globalcontroller::on_create() {
  initweapons(game());
  alarm[0] = 10;
  depth = -200;  // the HUD lines draw over the battle
}

void globalcontroller::on_alarm(int) {
  Game& g = game();
  if (ready(g)) {
    gameover(g);
    // Once the round is decided no further check runs, even if no results screen exists
    // to go to (a battle opened on its own by a tool).
    if (!body_of(g, kLeft) || !body_of(g, kRight)) return;
  }
  alarm[0] = 10;
}

void globalcontroller::on_draw() {
  draw_weapon_line(*this);
  drawscores(*this);
}

void tank_varible::on_create() {
  visible = false;
  Globals& g = globals(*this);
  g.thealth = 100;
  g.ehealth = 100;
  g.angle = rng().irandom_range(40, 79);
  // A second person's turret starts as the player's does, turned to face the other way.
  if (person_opponent(game())) g.person2.angle = 180 - rng().irandom_range(40, 79);
  g.aturn = 1;
}

}  // namespace korv
