/*
 * Moves two bouncing bombs, the fragments of one and the fading copies left by the other. Each
 * bomb's step refreshes the ground height, stops early if the body has left the field, then
 * handles ground contact, contact with a tank or the strip, and finally wind. The ground branch
 * comes first and may change the speed that the later branch tests. bounce2bomb carries its state
 * between frames in kontrol, degen and two alarms; grenade_bomb counts time down and leaves its
 * blast and fragments to on_destroy.
 */
#include "arsenal/ricochet.h"

#include <cmath>

#include "arsenal/kinds.h"
#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/launch.h"
#include "battle/tank_body.h"
#include "player/control_touch.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "terrain/ground.h"

namespace korv {

namespace {

// The shape a body's point is inside: the player's tank, the computer's, or the strip.
const Instance* struck_shape(const Instance& self) {
  const Game& g = self.game();
  if (const Instance* t = a_tank_met(self)) return t;
  return g.at_point<haritasinir>(self.x, self.y);
}

}  // namespace

void slope_bounce(Instance& self, double slope_y) {
  if (slope_y == 0) return;
  const double s = self.speed();
  self.set_vspeed(-s / 2.5);
  // Read again on purpose: it mixes the old horizontal speed with the new vertical one. Arriving
  // at (3, 4), s is 5, the vertical speed becomes -2, s2 is about 3.6 and the horizontal speed
  // about 2.4 either way.
  const double s2 = self.speed();
  self.set_hspeed(slope_y > 0 ? -s2 / 1.5 : s2 / 1.5);
}

// --- Crazy Bounce ---

void bounce2bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_bounce2bomb");
  image_xscale = image_yscale = 0.7;
  image_blend = c_green;
  // Set once and not renewed by bounces, so they cannot prolong the flight.
  alarm[0] = 600;
}

void bounce2bomb::rest() {
  set_hspeed(0);
  set_vspeed(0);
  gravity = 0;
  image_blend = rng().choose({c_red, c_green, c_yellow});
  // Nothing sets the count back, so rests separated by movement add up.
  kontrol += 1;
}

void bounce2bomb::on_step() {
  Game& g = game();
  ground_y = find_ground(g, x);
  const double slope_y = find_slope(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (y >= ground_y) {
    if (speed() >= 1) {
      lookup_index(g, "size1_explosion", x, y);
      audio().play("snd_expkisa");
      slope_bounce(*this, slope_y);
      // A ground hit re-enables the explosion that a tank or strip hit uses up below.
      degen = 1;
    } else {
      rest();
    }
  }
  if (struck_shape(*this)) {
    if (speed() >= 1) {
      // Only the vertical speed turns and halves, 4 becoming -2; the sideways motion carries on.
      set_vspeed(-vspeed() / 2);
      if (degen == 1) {
        degen = 0;
        // The explosion is left to alarm 1, and degen at 0 keeps further hits from setting it
        // until the next ground bounce.
        alarm[1] = 1;
      }
      play_once(*this, "snd_bounce");
    } else {
      rest();
    }
  }
  if (kontrol >= 30) {
    destroy();
    lookup_index(g, "size2_explosion", x, y);
    audio().play("explation");
    return;
  }
  wind_drift(*this);
  // The copies are drawn at full scale, not the bomb's 0.7, and last around ten frames: 0.5 fading
  // by 0.05.
  Trail(*this, 0.5, 0.05, 1, 1, 0, 0, 0, 0, 0, 0, 0);
}

void bounce2bomb::on_alarm(int index) {
  // Alarm 1 leaves the bomb flying; the other alarm, the fuse, removes it.
  if (index == 1) {
    lookup_index(game(), "size1_explosion", x, y);
    audio().play("snd_expkisa");
    return;
  }
  destroy();
  lookup_index(game(), "size1_explosion", x, y);
  audio().play("explation");
}

void bounce2bomb::on_draw() {
  draw_self();  // upright, small, tinted
  draw_offscreen_arrow(*this);
}

// --- Grenade ---

void grenade_bomb::on_create() {
  missile_parent::on_create();
  set_sprite("spr_grenade_bomb");
  Globals& g = globals(*this);
  g.time = 5;
  // 5 seconds at 60 frames each give 300.
  time = static_cast<int>(g.time * 60);
}

void grenade_bomb::on_step() {
  Game& g = game();
  // At a horizontal speed of 2 the angle drops 8 degrees a frame; the added full turn changes
  // nothing but the sign before wrapping.
  image_angle = wrap_degrees(image_angle + 360 - 4 * hspeed());
  time -= 1;
  if (time <= 0) {
    destroy();
    play_once(*this, "explation");
    return;
  }
  if (time == 240 || time == 180 || time == 120 || time == 60) audio().play("snd_beep");
  ground_y = find_ground(g, x);
  const double slope_y = find_slope(g, x);
  if (out_of_bounds(*this)) {
    destroy();
    return;
  }
  if (y >= ground_y) {
    play_once(*this, "snd_bounce");
    if (speed() >= 1) {
      slope_bounce(*this, slope_y);
    } else {
      set_speed(0);
      gravity = 0;
      // Lifting it clear of the surface makes y >= ground_y false next frame, so a grenade at rest
      // on unchanged ground does not bounce again.
      y = ground_y - 2;
    }
  }
  if (const Instance* shape = struck_shape(*this)) {
    // Turned back off the side it came through: a side hit sends it back the way it came,
    // a hit from above or below only lifts it.
    const Box b = shape->bbox();
    // The previous x tells the side: with a box from 100 to 140, coming from 97 to 102 reverses
    // the horizontal speed, while coming from 120 keeps it.
    if (xprevious < b.left || xprevious > b.right) set_hspeed(-hspeed());
    set_vspeed(-1);
    play_once(*this, "snd_bounce");
  }
  wind_drift(*this);
}

void grenade_bomb::on_draw() {
  if (sprite) canvas().sprite(sprite, image_index, x, y, 1, 1, image_angle);
  draw_offscreen_arrow(*this);
}

void grenade_bomb::on_destroy() {
  Game& g = game();
  lookup_index(g, "size2_explosion", x, y);
  for (int i = 0; i < 12; ++i) {
    auto* f = g.create<grenade>(x, y);
    f->motion_set(rng().u(360), 3);
    // Set after create, so it replaces the gravity given during creation.
    f->gravity = 0.04;
  }
}

void grenade::on_create() {
  missile_parent::on_create();
  set_sprite("spr_grenade");
  image_index = rng().irandom(5);
}

void grenade::on_contact() {
  destroy();
  audio().play("snd_expkisa");
  lookup_index(game(), "size1_explosion", x, y);
}

// --- after-images ---

trail_image* Trail(Instance& self, double alpha, double subtract, double yscale, double xscale, double xGrow,
                   double yGrow, double grow, double angle, double turn, double hspeed, double vspeed) {
  auto* t = self.game().create<trail_image>(self.x, self.y);
  t->sprite = self.sprite;
  t->image_index = self.image_index;
  t->image_speed = 0;
  t->image_blend = self.image_blend;  // a ghost of the body as it looks, in its colour
  t->image_alpha = alpha;
  t->image_xscale = xscale;
  t->image_yscale = yscale;
  t->image_angle = angle;
  t->subtract = subtract;
  t->xGrow = xGrow;
  t->yGrow = yGrow;
  t->grow = grow;
  t->turn = turn;
  t->set_hspeed(hspeed);
  t->set_vspeed(vspeed);
  // A greater depth puts the copy behind the body.
  t->depth = self.depth + 1;
  return t;
}

void ObjTrail(trail_image& t) {
  t.image_alpha -= t.subtract;
  // The test is for below 0, so a subtract of 0 would keep the copy for ever.
  if (t.image_alpha < 0) {
    t.destroy();
    return;
  }
  t.image_xscale += t.xGrow + t.grow;
  t.image_yscale += t.yGrow + t.grow;
  t.image_angle += t.turn;
}

void trail_image::on_step() { ObjTrail(*this); }

// Only the bombs are launched by name; fragments and after-images are created directly by type.
void register_ricochet_kinds(KindTable& table) {
  table.add<bounce2bomb>("bounce2bomb");
  table.add<grenade_bomb>("grenade_bomb");
}

}  // namespace korv
