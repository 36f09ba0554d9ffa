#include "player/pause.h"

#include "ai/enemy_per.h"
#include "battle/cannoncontroller.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/input.h"
#include "runtime/services.h"

namespace korv {

namespace {

constexpr double kRowW = 250, kRowH = 60;
constexpr const char* kRowLabels[3] = {"Continue", "New Game", "Exit"};
constexpr double kSaveDy = kPauseSaveDy, kSaveH = kPauseSaveH;
constexpr int kSavedFrames = 120;  // "Recording saved" shows for two seconds

}  // namespace

void open_pause(Game& game) {
  // A battle already on its way to another screen is not paused: the panel would go with
  // it and leave the match controller and the music suspended on the next screen.
  if (!game.pending_screen().empty()) return;
  // A match two devices share stops for neither: each device pauses on its own, outside it.
  if (online_match(game)) return;
  if (!game.exists<pause>()) game.create<pause>(kScreenWidth / 2.0 - 125, kScreenHeight / 2.0 - 90);
}

// --- the "Menu" button ---

void pause_button::on_create() {
  depth = -50;
  touch_target = true;
  set_sprite("spr_pause_button");
  image_speed = 0;
}

void pause_button::on_step() {
  const InputState& in = input();
  if (in.pressed && point_in(in.x, in.y) && touch_is_mine()) open_pause(game());
}

void pause_button::on_draw() {
  draw_self();
  Canvas& c = canvas();
  c.set_font(assets().font("font1"));
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_color(c_white);
  c.text(x + 10, y + 20, "Menu");
  c.set_font(assets().font("create"));
}

// --- the panel ---

void pause::on_create() {
  depth = -20000;
  touch_target = true;  // its touches are its own: "Continue" does not aim the gun
  set_sprite("spr_pause");
  image_speed = 0;
  game().deactivate_all_except(this);
}

void pause::on_step() {
  const InputState& in = input();
  if (saved_ > 0) --saved_;
  if (!in.pressed || !(x < in.x && in.x < x + kRowW)) return;
  Game& g = game();
  if (y < in.y && in.y < y + kRowH) {
    g.activate_all();
    destroy();
  } else if (y + kRowH < in.y && in.y < y + 2 * kRowH) {
    g.activate_all();
    // Only the computer's stock goes; the match controller stays until the next accept.
    discard_enemy_record(g);
    g.goto_screen("menu");
    destroy();
  } else if (y + 2 * kRowH < in.y && in.y < y + 3 * kRowH) {
    g.end_application();
  } else if (RecordingKeeper* keeper = services(g).recording; keeper && y + kSaveDy < in.y && in.y < y + kSaveDy + kSaveH) {
    keeper->keep();
    saved_ = kSavedFrames;
  }
}

void pause::on_draw() {
  Canvas& c = canvas();
  // Everything else is suspended and draws nothing: the panel stands on its own backdrop.
  c.sprite_tiled(assets().sprite("spr_pause_backdrop"), 0, 0, 0);
  c.sprite(sprite, 0, x, y);
  const Sprite* row = assets().sprite("spr_pause_row");
  c.set_font(assets().font("fntSmall"));
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Top);
  c.set_color(c_blue);
  for (int i = 0; i < 3; ++i) {
    c.sprite_stretched(row, 0, x, y + i * kRowH, kRowW, kRowH);
    c.text(x + 125, y + 10 + i * kRowH, kRowLabels[i]);
  }
  if (services(game()).recording) {
    c.sprite_stretched(row, 0, x, y + kSaveDy, kRowW, kSaveH);
    c.text(x + 125, y + kSaveDy + 6, saved_ > 0 ? "Recording saved" : "Save recording");
  }
  c.set_halign(HAlign::Left);
  c.set_color(c_white);
  c.set_font(assets().font("create"));
}

}  // namespace korv
