#include "battle/turn_banner.h"

#include <string>

#include "battle/cannoncontroller.h"
#include "battle/hud.h"
#include "battle/tank_body.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/math.h"

namespace korv {

namespace {
constexpr double kY = 44;           // the plate's top, under the round and wind panels
constexpr int kSolidFrames = 80;
constexpr double kNameRoom = 170;   // right of the tank on the plate
}  // namespace

void turn_banner::on_create() {
  depth = -150;  // over the field and the tanks, under the pop-ups
  set_sprite("spr_turn_banner");
  image_speed = 0;
  x = kScreenWidth / 2.0;
  y = kY;
}

void turn_banner::on_step() {
  const int side = game().input_side();
  if (side != side_) {
    side_ = side;
    frames_ = 0;
  } else if (frames_ < kShowFrames) {
    ++frames_;
  }
}

void turn_banner::on_draw() {
  if (side_ < 0 || frames_ >= kShowFrames) return;
  const cannoncontroller* match = match_controller(game());
  if (!match) return;
  const double alpha = frames_ < kSolidFrames ? 1 : 1 - (frames_ - kSolidFrames) / double(kShowFrames - kSolidFrames);
  Canvas& c = canvas();
  const Assets& a = assets();
  const Color paint = side_ == kLeft ? match->tank_color : match->tank_color2;
  c.sprite(sprite, 0, x, y, 1, 1, 0, c_white, alpha);
  // The person's tank, small, at the plate's left end, facing the way they shoot.
  const double tx = x - 102, ty = y + 34, face = side_ == kLeft ? 1 : -1;
  c.sprite(a.sprite("spr_gun1"), 9, tx, ty - 8, 0.8, 0.8, side_ == kLeft ? 45 : 135, paint, alpha);
  c.sprite(a.sprite("spr_tank"), 0, tx, ty, 0.8 * face, 0.8, 0, paint, alpha);
  c.sprite(a.sprite("spr_tank_tracks"), 0, tx, ty, 0.8 * face, 0.8, 0, c_white, alpha);
  const double was = c.alpha();
  c.set_alpha(alpha);
  c.set_halign(HAlign::Left);
  draw_text_outlined_big(c, a, x - 76, y + 6, match->name_of(side_), c_white, c_black, kNameRoom);
  draw_text_outlined(c, a, x - 76, y + 30, "your turn", Color{255, 226, 140}, c_black);
  c.set_alpha(was);
  c.set_color(c_white);
}

}  // namespace korv
