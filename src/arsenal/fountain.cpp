/*
 * Flies a bomb that gives way on contact to a size2 blast and ten small bombs thrown upward. Each
 * of those then lives on its own through the shared bomblet step.
 */
#include "arsenal/fountain.h"

#include "arsenal/kinds.h"
#include "arsenal/puffs.h"
#include "runtime/audio.h"
#include "runtime/random.h"

namespace korv {

void fountain_bomb::on_create() {
  set_sprite("spr_fountain_bomb");
  image_speed = 0;
}

void fountain_bomb::on_step() {
  trailes(game(), x, y);
  if (fly(*this) == Flight::Gone) return;
  if (contact) {
    audio().play("explation");
    destroy();
    blast(game(), "size2_explosion", x, y);
    Random& r = rng();
    for (int i = 0; i < 10; ++i) {
      auto* f = game().create<fountain>(x - 1 + r.u(2), y - 4);
      // Negative is up: a draw of 1.5 gives -3.5, and on the next line a draw of 0.3 gives 0.1,
      // slightly to the right.
      f->set_vspeed(-2 - r.u(2));
      f->set_hspeed(-0.2 + r.u(0.4));
      f->gravity = 0.04;
    }
    return;
  }
  wind_drift(*this);
}

void fountain::on_create() {
  set_sprite("spr_fountain");
  image_speed = 0;
}

void fountain::on_step() { bomblet_step(*this); }

void fountain::on_draw() {
  trailball(game(), x, y, c_blue);
  draw_flying(*this);
}

void register_fountain_kinds(KindTable& table) {
  table.add<fountain_bomb>("fountain_bomb");
  table.add<fountain>("fountain");
}

}  // namespace korv
