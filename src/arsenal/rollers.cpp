#include "arsenal/rollers.h"

#include "arsenal/kinds.h"
#include "battle/effects.h"
#include "battle/launch.h"
#include "battle/tank_body.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "terrain/ground.h"

namespace korv {

void RollerUp::on_create() {
  set_sprite("spr_roller_up");
  image_speed = 0;
  uphill_ = 1;
}

void RollerDown::on_create() {
  set_sprite("spr_roller_down");
  image_speed = 0;
  uphill_ = -1;
}

void roller_base::on_step() {
  Game& g = game();
  if (x < 0 || x > kScreenWidth) {
    // Off the field: one already rolling goes off at the edge it rolled over, as it would
    // on the level ground beyond; one still in flight just leaves.
    if (kontrol || kontrol1) explode();
    else destroy();
    return;
  }
  ground_y = find_ground(g, x);
  slope_y = find_slope(g, x);
  if (y >= ground_y) {
    set_speed(0.8);
    y = ground_y;
    // slope_y < 0: the ground rises to the left. RollerUp goes that way, RollerDown the other.
    if (slope_y < 0) {
      x -= uphill_;
      kontrol = true;
    }
    if (slope_y > 0) {
      x += uphill_;
      kontrol1 = true;
    }
    resting = slope_y == 0 ? resting + 1 : 0;
  }
  const bool turned = (kontrol && slope_y >= 0);
  const bool turned1 = (kontrol1 && slope_y <= 0);
  const bool hit = tank_met(*this, kRight) || tank_met(*this, kLeft) || in_strip(g, x, y);
  if (turned) explode();
  if (turned1) explode();
  if (hit) explode();
  if (alive() && resting >= kRestFrames) explode();
  if (alive()) wind_drift(*this);
}

void roller_base::explode() {
  destroy();
  audio().play("explation");
  blast(game(), "size2_explosion", x, y);
  game().create<earthquake>(x, y);
}

void roller_base::on_draw() {
  if (!kontrol && !kontrol1) {
    ribbon.add(x, y);
    ribbon.draw(canvas());
  }
  draw_flying(*this);
}

void register_roller_kinds(KindTable& table) {
  table.add<RollerUp>("RollerUp");
  table.add<RollerDown>("RollerDown");
}

}  // namespace korv
