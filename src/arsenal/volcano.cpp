#include "arsenal/volcano.h"

#include <algorithm>

#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "battle/explosion.h"
#include "battle/launch.h"
#include "battle/tank_body.h"
#include "player/control_touch.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

namespace {

// The emitter's chain: frames until each step, and what it sets.
struct ChainStep {
  int after;
  int spraying;
};
constexpr ChainStep kChain[] = {{1, 1}, {8, 0}, {30, 1}, {8, 0}, {30, 1}, {10, 0}};
constexpr int kChainSteps = 6;

}  // namespace

// --- the bomb ---

void firework2_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_volcano_bomb");
}

void firework2_bomb::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  auto erupt = [&](double at_y) {
    destroy();
    y = at_y;
    g.create<emitter>(x, y);
  };
  if (y >= ground_y) erupt(ground_y + 1);
  for (int side : {kLeft, kRight})
    if (const tank_body* t = tank_met(*this, side)) erupt(t->y - 30);
  if (in_strip(g, x, y)) erupt(kStripTop);
  wind_drift(*this);
}

void firework2_bomb::on_draw() {
  trailball(game(), x, y, festive_color(game()));
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

// --- the volcano ---

void emitter::on_create() {
  set_sprite("spr_volcano");
  image_speed = 0;
  depth = 5;  // the lava flies in front of it
  alarm[0] = kChain[0].after;
}

void emitter::on_alarm(int) {
  spraying = kChain[step_].spraying;
  if (spraying) audio().play("gunshot");
  if (++step_ >= kChainSteps) {
    destroy();
    return;
  }
  alarm[0] = kChain[step_].after;
}

void emitter::on_step() {
  if (spraying == 1) game().create<lava>(x + rng().u(4), y);
}

void emitter::on_draw() {
  // Glowing while it sprays, dull in between.
  canvas().sprite(sprite, spraying ? 1 : 0, x, y);
}

// --- lava ---

void lava::on_create() {
  set_sprite("spr_lava");
  image_speed = 0.22;  // it cools over about 135 frames, as long as a blob flies
  image_alpha = 0.7;
  // One draw a statement: the order of a call's arguments is the compiler's choice.
  const double dir = 86 + rng().u(9);
  motion_set(dir, 3 + rng().u(1));
  gravity = 0.05;
}

void lava::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  // A blob starts inside its volcano's ground: it can only land once it falls.
  if (vspeed() >= 0 && full_contact(*this, ground_y)) {
    destroy();
    play_once(*this, "snd_shot");
    g.create<size10_explosion>(x, y);
    return;
  }
  wind_drift(*this);
}

void lava::on_animation_end() {
  image_speed = 0;
  image_index = image_number() - 1;
}

void lava::on_draw() { draw_self(); }

void register_volcano_kinds(KindTable& table) { table.add<firework2_bomb>("firework2_bomb"); }

}  // namespace korv
