/*
 * Plays a strike as a chain of instances, each creating the next at its own position: the bomb
 * counts down and makes the bolt, the bolt makes the flash, and the flash makes the shake and the
 * blast. Apart from the bomb's step counter, the timing rests on alarms set in on_create.
 */
#include "arsenal/lightning.h"

#include <cmath>

#include "arsenal/acid_nuke.h"
#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"
#include "terrain/ground.h"

namespace korv {

// --- the bomb ---

void lightning2_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_lightning_bomb");
}

void lightning2_bomb::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (full_contact(*this, ground_y)) {
    set_speed(0);
    gravity = 0;
    visible = false;
    landed_ = true;
  }
  // The frame of first contact already counts as 1, so 30 is reached on the 29th step after it.
  if (landed_) sayac += 1;
  if (sayac >= 30) {
    destroy();
    g.create<lightning_bolt>(x, y);
    return;
  }
  wind_drift(*this);
}

void lightning2_bomb::on_draw() {
  trailball(game(), x, y, c_blue);
  draw_rotated(*this);
  draw_offscreen_arrow(*this);
}

// --- the bolt ---

void lightning_bolt::on_create() {
  audio().play("snd_lightning");
  strikex = x - 50 + rng().u(100);
  strikey = 0;
  alarm[0] = static_cast<int>(30 + rng().u(10));
  // Must stay below the shortest life set in alarm[0], 30 frames, or the bolt would go before
  // making its flash.
  alarm[1] = 10;
  // One draw from the game's source seeds look_; after that, how often the bolt is drawn cannot
  // shift the game's random sequence.
  look_.seed(rng().raw());
  depth = -160;  // over its own flash
}

void lightning_bolt::on_alarm(int index) {
  if (index == 1) {
    game().create<light>(x, y);
    return;
  }
  destroy();
}

void lightning_bolt::on_draw() { lightninge(canvas(), look_, x, y, strikex, strikey, 10, 10); }

void lightninge(Canvas& c, Random& rng, double x1, double y1, double x2, double y2, double step, double jitter) {
  const double dir = point_direction(x1, y1, x2, y2);
  const double d = point_distance(x1, y1, x2, y2);
  const Color glow = make_color_hsv(160, 255, 255);
  auto running = [&] { return make_color_hsv(160, 255 - rng.u(255), 255); };
  double px = x1, py = y1;
  Color col = running();
  // Each vertex is measured from the straight line, not from the previous vertex, so the offsets
  // never add up. With d = 45 and step = 10 they fall at 10, 20, 30 and 40, and the last line
  // below closes the gap to the end point. step must be positive or the loop would not end.
  for (double t = step; t < d; t += step) {
    const double side = rng.u(2) < 1 ? dir + 90 : dir + 270;
    const double off = std::round(rng.u(jitter / 2));
    const double qx = x1 + lengthdir_x(t, dir) + lengthdir_x(off, side);
    const double qy = y1 + lengthdir_y(t, dir) + lengthdir_y(off, side);
    c.set_blend(Blend::Brighten);
    c.circle_colored(qx, qy, step, glow, c_black);
    c.set_blend(Blend::Normal);
    const Color next = running();
    c.line_colored(px, py, qx, qy, 2, col, next);
    // The next segment starts in the colour this one ended with, so the bolt shows no colour jumps
    // at its vertices.
    col = next;
    px = qx;
    py = qy;
  }
  c.line_colored(px, py, x2, y2, 2, col, running());
}

// --- the flash ---

void light::on_create() {
  depth = -150;  // over the battle, under the HUD
  alarm[0] = 20;
  alarm[1] = 100;
  alarm[2] = 180;
}

// Over the 180 frames of its life this takes alpha from 1 to about 0.1, so it never turns
// negative.
void light::on_step() { alpha -= 0.005; }

void light::on_alarm(int index) {
  Game& g = game();
  if (index == 0) {
    g.create<earthquake>(x, y);
  } else if (index == 1) {
    if (Instance* blast = lookup_index(g, "size4_explosion", x, y)) blast->visible = false;
  } else {
    destroy();
  }
}

void light::on_draw() {
  draw_screen_flash(*this, alpha, make_color_rgb(150, 150, static_cast<int>(100 * alpha)), c_blue, c_white);
}

void register_lightning_kinds(KindTable& table) { table.add<lightning2_bomb>("lightning2_bomb"); }

}  // namespace korv
