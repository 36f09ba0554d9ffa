/*
 * Runs two bombs that bounce up before bursting, and the small bodies they burst into. The
 * firework bomb times its burst with an alarm, whereas the color bomb steps through `skorese`: 0
 * before contact, 1 thrown up, 2 hidden between its two rings. The small bodies fly by fly() and
 * wind_drift, and end in a size10 explosion.
 */
#include "arsenal/fireworks.h"

#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "runtime/audio.h"
#include "runtime/random.h"

namespace korv {

// --- Firework Bomb ---

void firework_bomb::on_create() {
  set_sprite("spr_firework_bomb");
  image_speed = 0;
}

void firework_bomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    set_hspeed(0);
    set_vspeed(-3);
    audio().play("snd_bounce");
    // Each frame of contact sets the alarm afresh, so the burst comes 60 frames after the last
    // touch, not the first.
    alarm[0] = 60;  // one second
  }
  wind_drift(*this);
}

void firework_bomb::on_alarm(int) {
  destroy();
  audio().play("gunshot");
  for (int i = 0; i < 30; ++i) game().create<firework>(x, y);
}

void firework_bomb::on_draw() {
  trailball(game(), x, y, festive_color(game()));
  draw_flying(*this);
}

void firework::on_create() {
  set_sprite("spr_firework");
  image_speed = 0;
  Random& r = rng();
  // One draw a statement: the order of a call's arguments is the compiler's choice.
  const double dir = 80 + r.u(20);
  // Heads 80 to 100 degrees, close to straight up, at a speed of 2 to 5.
  motion_set(dir, 2 + r.u(3));
  gravity = 0.1;
  image_blend = r.choose({c_red, c_blue, c_yellow, c_gray, c_orange, c_aqua, c_fuchsia, c_green});
}

void firework::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    destroy();
    // Thirty of these come from one bomb and may land close together; a sound already playing is
    // left to run.
    if (!audio().is_playing("snd_shot")) audio().play("snd_shot");
    blast(game(), "size10_explosion", x, y);
    return;
  }
  wind_drift(*this);
}

// --- Color Bomb ---

void color_bomb::on_create() {
  set_sprite("spr_color_bomb");
  image_speed = 0;
}

void color_bomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    if (!audio().is_playing("snd_bounce")) audio().play("snd_bounce");
    set_hspeed(0);
    set_vspeed(-4);
    skorese = 1;
  }
  // In the frame of contact vspeed has just become -4, so this waits until the climb is spent and
  // the first ring opens at the top.
  if (skorese == 1 && vspeed() >= 0) {
    audio().play("snd_shot");
    visible = false;
    skorese = 2;
    set_speed(0);
    gravity = 0;
    ring();
  } else if (skorese == 2 && ++skorese1 == 30) {
    audio().play("snd_shot");
    ring();
    destroy();
    return;
  }
  wind_drift(*this);
}

void color_bomb::ring() {
  for (int i = 0; i < 36; ++i) {
    auto* b = game().create<colorbomb>(x, y);
    // 36 steps of 10 degrees, 0 to 350, close the circle without doubling a direction.
    b->motion_set(10 * i, 0.5);
    b->gravity = 0.04;
  }
}

void color_bomb::on_draw() {
  trailball(game(), x, y, festive_color(game()));
  draw_flying(*this);
}

Color colorbomb_tint(int a) {
  static constexpr Color kTints[] = {{255, 0, 0},   {255, 255, 0}, {0, 128, 0},  {0, 255, 255},   {0, 0, 255},
                                     {255, 0, 255}, {128, 0, 0},   {255, 255, 64}, {189, 164, 0}, {255, 128, 255}};
  // An index outside the ten tints takes the first one: 12 gives red.
  return kTints[a < 0 || a > 9 ? 0 : a];
}

void colorbomb::on_create() {
  set_sprite("spr_colorbomb");
  image_speed = 0;
  a = rng().irandom(9);
  // The same number picks the image here and the explosion's tint on contact, so images and tints
  // must keep one order.
  image_index = a;
}

void colorbomb::on_step() {
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    destroy();
    audio().play("shooting");
    if (Instance* e = blast(game(), "size10_explosion", x, y)) e->image_blend = colorbomb_tint(a);
    game().create<earthquake>(x, y);
    return;
  }
  wind_drift(*this);
}

void register_firework_kinds(KindTable& table) {
  table.add<firework_bomb>("firework_bomb");
  table.add<firework>("firework");
  table.add<color_bomb>("color_bomb");
  table.add<colorbomb>("colorbomb");
}

}  // namespace korv
