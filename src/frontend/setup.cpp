#include "frontend/setup.h"

#include <algorithm>
#include <cmath>

#include "ai/enemy_per.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "frontend/backdrop.h"
#include "frontend/front_text.h"
#include "frontend/continue_match.h"
#include "frontend/keyboard.h"
#include "frontend/setup_opponent.h"
#include "frontend/remembered.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/image.h"
#include "runtime/input.h"

namespace korv {

namespace {

constexpr std::size_t kNameLength = 11;

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

constexpr double kPreviewScale = 1.1, kPreviewHullY = 287, kPreviewGunY = 271;
// The level boxes, as the highlight outlines them: 85 x 48 from (highlight_x, 304).
constexpr double kLevelBoxW = 85, kLevelBoxMiddle = 304 + 48 / 2.0;

}  // namespace

std::string cut_name(const std::string& typed) {
  std::size_t i = 0, n = 0;
  while (i < typed.size() && n < kNameLength) {
    next_utf8(typed, i);
    ++n;
  }
  return typed.substr(0, i);
}

std::string match_name(const std::string& typed, const std::string& empty) {
  std::string s = cut_name(typed);
  if (s.empty()) return empty;
  for (char& ch : s)
    if (ch == ' ') ch = '_';
  return s;
}

std::string typing_cursor(const Instance& self) {
  const long half_seconds = std::lround(self.game().current_time() / 500.0);
  return half_seconds % 2 == 1 || self.input().any_key ? "|" : "";
}

bool setup_busy(const Instance& self) { return self.game().exists<keyboard>() || self.game().exists<player2_card>(); }

bool computer_chosen(const Game& game) {
  const auto* sel = game.first<opponent_select>();
  return !sel || sel->opponent == Opponent::computer;
}

// --- panel ---

void options_arka::on_create() {
  depth = 10;
  set_sprite("spr_options_arka");
}

void options_arka::on_draw() {
  Canvas& c = canvas();
  c.sprite(sprite, 0, 108, 40);
  c.sprite(assets().sprite("spr_header"), 0, 399, 22);
  draw_front_text(*this, 356, 36, "Options");
  // The row captions belong to the panel's art.
  draw_front_text(*this, 140, 138, "Name");
  draw_front_text(*this, 140, 196, "Rounds");
  draw_front_text(*this, 140, 258, "Tank");
  draw_front_text(*this, 140, 316, computer_chosen(game()) ? "Wind / Level" : "Wind");
  draw_front_text(*this, 140, 86, "Against");
}

// --- name field ---

void player_name::on_create() {
  depth = 5;
  game().keyboard_string = setup_choices(game()).name;
  cursor.clear();
}

void player_name::refresh() {
  if (game().exists<player2_card>()) return;  // the buffer is the second player's now
  std::string& buffer = game().keyboard_string;
  buffer = cut_name(buffer);  // whatever was typed beyond the limit is lost
  names = match_name(buffer);
  typed = buffer;
  cursor = typing_cursor(*this);
}

void player_name::on_step() {
  const InputState& in = input();
  if (in.pressed && 314 < in.x && in.x < 580 && 128 < in.y && in.y < 174 && !game().exists<player2_card>()) {
    audio().play("ui_beep");
    if (!game().exists<keyboard>()) game().create<keyboard>(0, kScreenHeight);
  }
  refresh();
}

void player_name::on_draw() {
  // Again here: keys made after this field type into the buffer later in the frame.
  refresh();
  draw_front_text(*this, 320, 138, game().exists<player2_card>() ? typed : game().keyboard_string + cursor);
  draw_front_text(*this, 326, 192, "3");
  draw_front_text(*this, 380, 192, "5");
  draw_front_text(*this, 432, 192, "10");
  draw_front_text(*this, 492, 192, "15");
  draw_front_text(*this, 552, 192, "30");
}

// --- rounds ---

void round_select::on_create() {
  depth = 8;
  set_sprite("spr_setup_select");
  image_speed = 0;
  image_index = 0;
  y = 185;
  gameround = setup_presets(game()).rounds.value_or(setup_choices(game()).rounds);
  visible = false;
  for (const RoundChoice& r : kRoundChoices)
    if (r.rounds == gameround) {
      x = r.left;
      visible = true;
    }
}

void round_select::on_step() {
  const InputState& in = input();
  if (!in.pressed || setup_busy(*this) || !within(in.y, 185, 232)) return;
  for (const RoundChoice& r : kRoundChoices) {
    if (within(in.x, r.left, r.right)) {
      audio().play("ui_beep");
      gameround = r.rounds;
      x = r.left;
      visible = true;
    }
  }
}

// --- colour ---

void color_select::on_create() {
  depth = 8;
  set_sprite("spr_setup_select");
  image_speed = 0;
  image_index = 1;
  const TankColorChoice& chosen = kTankColors[setup_choices(game()).colour];
  x = chosen.left;
  y = 246;
  tankcolor = chosen.color;
}

void color_select::on_step() {
  const InputState& in = input();
  if (!in.pressed || setup_busy(*this) || !within(in.y, 246, 293)) return;
  for (const TankColorChoice& t : kTankColors) {
    if (within(in.x, t.left, t.right)) {
      audio().play("ui_beep");
      tankcolor = t.color;
      x = t.left;
    }
  }
  // The second player never wears the first one's colour.
  if (auto* sel = game().first<opponent_select>()) sel->keep_colours_apart(tankcolor);
}

void color_select::on_draw() {
  draw_self();
  Canvas& c = canvas();
  const Sprite* gun = assets().sprite("spr_gun");
  const Sprite* hull = assets().sprite("spr_tank");
  // Each tank sized to stand inside its tile, barrel and tracks included.
  for (const TankColorChoice& t : kTankColors) {
    c.sprite(gun, 0, t.preview_x, kPreviewGunY, kPreviewScale, kPreviewScale, 0, t.color);
    c.sprite(hull, 0, t.preview_x, kPreviewHullY, kPreviewScale, kPreviewScale, 0, t.color);
  }
}

// --- difficulty ---

void dif_select::on_create() {
  depth = 8;
  set_sprite("spr_dif_select");
  image_speed = 0;
  y = 304;
  const int dif = setup_presets(game()).difficulty.value_or(setup_choices(game()).dif);
  globals(*this).dif = dif;
  x = kDifficulties[std::clamp(dif, 0, 2)].highlight_x;
}

void dif_select::on_step() {
  const InputState& in = input();
  if (!in.pressed || setup_busy(*this) || !computer_chosen(game()) || !within(in.y, 304, 351)) return;
  // Tested left to right; a press on a shared edge goes to the later area.
  for (const DifficultyChoice& d : kDifficulties) {
    if (within(in.x, d.left, d.right)) {
      audio().play("ui_beep");
      globals(*this).dif = d.dif;
      x = d.highlight_x;
    }
  }
}

void dif_select::on_draw() {
  if (!computer_chosen(game())) return;
  canvas().sprite(assets().sprite("spr_dif_strip"), 0, kDifficulties[0].left, 304);
  draw_self();
  // The labels go over the highlight so the chosen one reads as clearly as the others,
  // each in the middle of its box.
  Canvas& c = canvas();
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Middle);
  const char* labels[3] = {"Easy", "Mediu", "Hard"};
  for (int i = 0; i < 3; ++i)
    draw_front_text(*this, kDifficulties[i].highlight_x + kLevelBoxW / 2, kLevelBoxMiddle, labels[i]);
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
}

// --- wind ---

void gamewind::on_create() {
  depth = 8;
  set_sprite("spr_gamewind");
  image_speed = 0;
  const int wind = setup_presets(game()).wind.value_or(setup_choices(game()).wind) == 1 ? 1 : 0;
  image_index = wind;
  globals(*this).wind = wind;
}

void gamewind::on_step() {
  const InputState& in = input();
  if (!in.pressed || setup_busy(*this) || !point_in(in.x, in.y)) return;
  audio().play("ui_beep");
  image_index = image_index == 0 ? 1 : 0;
  globals(*this).wind = image_index == 0 ? 0 : 1;
}

// --- back and accept ---

void newgame_button::on_step() {
  const InputState& in = input();
  if (setup_busy(*this)) return;
  const bool inside = within(in.x, x, x + 174) && within(in.y, y, y + 50);
  if (in.pressed && inside) {
    pressed = 1;
    audio().play("ui_beep");
    on_press();
  }
  if (in.released) {
    // The pressed look ends with the touch wherever it is lifted; only a release on
    // the button acts.
    pressed = 0;
    if (inside) on_release();
  }
}

void newgame_button::on_draw() {
  canvas().sprite(assets().sprite("spr_newgame_acept"), pressed ? pressed_frame : normal_frame, x, y);
}

void newgame_back::on_create() {
  depth = 8;
  normal_frame = 0;
  pressed_frame = 2;
}
void newgame_back::on_release() { game().goto_screen("menu"); }

void newgame_accept::on_create() {
  depth = 8;
  normal_frame = 1;
  pressed_frame = 3;
}

void newgame_accept::on_press() {
  Game& g = game();
  // A new match never inherits money, rounds or ammunition from an earlier one.
  g.destroy_all<cannoncontroller>();
  discard_enemy_record(g);
  // The next setup opens on the choices this match starts with, and a match left unfinished
  // before it is put away for good.
  remember_setup(g);
  match_to_continue(g).offered = false;
  auto* cc = g.create<cannoncontroller>(11, 11);
  if (auto* field = g.first<player_name>()) cc->name = field->names;
  if (auto* rounds = g.first<round_select>()) cc->turn_maxround = rounds->gameround;
  if (auto* colour = g.first<color_select>()) cc->tank_color = colour->tankcolor;
  if (auto* against = g.first<opponent_select>()) {
    cc->opponent = against->opponent;
    cc->name2 = against->names2;
    cc->tank_color2 = against->tankcolor2;
  }
}

void newgame_accept::on_release() {
  if (game().exists<cannoncontroller>()) game().goto_screen("room_game");
}

void build_setup(Game& game) {
  game.create<background>(0, 0);
  game.create<options_arka>(108, 40);
  game.create<opponent_select>(kOpponentTiles[0].left, kOpponentTop);
  game.create<player_name>(320, 138);
  game.create<round_select>(425, 185);
  game.create<color_select>(309, 246);
  game.create<dif_select>(430, 304);
  game.create<gamewind>(306, 310);
  game.create<newgame_back>(202, 388);
  game.create<newgame_accept>(410, 388);
}

}  // namespace korv
