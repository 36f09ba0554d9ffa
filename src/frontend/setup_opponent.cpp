/*
 * Lets the player choose between the computer and a second player, and edits that second player's
 * name and tank colour. The row keeps the choices, and the card writes into it as they change, so
 * closing the card has no separate apply step. Both name fields share the game's one typed-text
 * buffer: the card saves the first player's text on creation, loads the second's, and swaps back
 * on destruction. Touches on the row are ignored while the card or the keyboard is up.
 */
#include "frontend/setup_opponent.h"

#include <cmath>

#include "battle/hud.h"
#include "frontend/front_text.h"
#include "frontend/keyboard.h"
#include "frontend/remembered.h"
#include "frontend/setup.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"

namespace korv {

using namespace player2_layout;

namespace {

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

constexpr double kPreviewScale = 1.1;
// The tank on the second player's tile, and the icon on the computer's.
constexpr double kTileTankX = 482, kTileTankY = 108, kTileTextX = 506, kTileTextRoom = 80;
constexpr double kComputerTextX = 343;
constexpr Color kVeil{0, 0, 0};

// A small tank in `c`, as the setup's colour tiles show them, its hull at (x, y).
void draw_preview(Instance& self, double x, double y, double scale, Color c, double alpha = 1) {
  Canvas& canvas = self.canvas();
  // The gun goes first so the hull covers its base. Its lift shrinks with the tank: 16 pixels at
  // scale 1.1, about 10.9 at 0.75.
  canvas.sprite(self.assets().sprite("spr_gun"), 0, x, y - 16 * scale / kPreviewScale, scale, scale, 0, c, alpha);
  canvas.sprite(self.assets().sprite("spr_tank"), 0, x, y, scale, scale, 0, c, alpha);
}

}  // namespace

int tank_colour_index(Color c) {
  for (int i = 0; i < 5; ++i)
    if (kTankColors[i].color == c) return i;
  return -1;
}

// --- the row ---

void opponent_select::on_create() {
  depth = 8;
  set_sprite("spr_opponent_select");
  image_speed = 0;
  const SetupChoices last = setup_choices(game());
  const OpponentPreset& preset = opponent_preset(game());
  // An opponent given as a preset wins over the remembered one.
  opponent = preset.given ? preset.opponent : last.opponent;
  typed2 = names2 = last.name2;
  tankcolor2 = kTankColors[last.colour2].color;
  // Runs after both remembered colours are known, since they may be the same.
  keep_colours_apart(kTankColors[last.colour].color);
  y = kOpponentTop;
  x = kOpponentTiles[opponent == Opponent::person ? 1 : 0].left;
}

// Keeps a listed colour that differs from `first`; otherwise it searches onward from the current
// index, wrapping round. With both red (index 2) the next is index 3, green. An unlisted colour
// gives -1, raised to 0, so the search starts at index 1 and tries index 0 last.
void opponent_select::keep_colours_apart(Color first) {
  int i = tank_colour_index(tankcolor2);
  if (!(tankcolor2 == first) && i >= 0) return;
  for (int k = 1; k <= 5; ++k) {
    const Color c = kTankColors[(std::max(i, 0) + k) % 5].color;
    if (!(c == first)) {
      tankcolor2 = c;
      return;
    }
  }
}

void opponent_select::on_step() {
  const InputState& in = input();
  if (!in.pressed || setup_busy(*this) || !within(in.y, kOpponentTop, kOpponentBottom)) return;
  for (const OpponentTile& t : kOpponentTiles) {
    if (!within(in.x, t.left, t.right)) continue;
    audio().play("ui_beep");
    opponent = t.opponent;
    // The row's own sprite is the highlight, so moving x lights the chosen tile.
    x = t.left;
    if (opponent == Opponent::person && !game().exists<player2_card>()) game().create<player2_card>(0, 0);
  }
}

void opponent_select::on_draw() {
  draw_self();
  Canvas& c = canvas();
  const Assets& a = assets();
  const double middle = (kOpponentTop + kOpponentBottom) / 2;
  c.sprite(a.sprite("spr_computer_icon"), 0, 327, middle, 0.85, 0.85);
  c.set_valign(VAlign::Middle);
  draw_front_text(*this, kComputerTextX, middle, "Computer");
  draw_preview(*this, kTileTankX, kTileTankY, 0.75, tankcolor2);
  // A long name is squeezed into the tile, then cut short.
  const Canvas::Fit f = [&] {
    c.set_font(a.font("fntSmall"));
    return c.fit(names2, kTileTextRoom);
  }();
  Color was = c.color();
  c.set_font(a.font("fntSmall"));
  // Four black copies, each one pixel off, make the outline; the coloured text must come last to
  // lie on top.
  for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {0, 0}}) {
    c.set_color(dx == 0 && dy == 0 ? kFrontTextColor : c_black);
    c.text_transformed(kTileTextX + dx, middle + dy, f.text, f.xscale, 1, 0);
  }
  c.set_color(was);
  c.set_font(a.font("create"));
  c.set_valign(VAlign::Top);
}

// --- the card ---

void player2_card::on_create() {
  depth = -50;  // over the setup, under the keyboard
  set_sprite("spr_player2_card");
  image_speed = 0;
  x = kX;
  y = kY;
  first_typed_ = game().keyboard_string;
  if (auto* sel = game().first<opponent_select>()) game().keyboard_string = sel->typed2;
}

// The name is taken before the buffer is handed back; the other way round, the second player would
// get the first one's text.
void player2_card::on_destroy() {
  take_typed();
  game().keyboard_string = first_typed_;
  game().destroy_all<keyboard>();
}

void player2_card::on_step() {
  Game& g = game();
  auto* sel = g.first<opponent_select>();
  if (!sel) return;
  const InputState& in = input();
  // Read before a touch can create the keyboard, so the rest of this step still treats it as
  // closed.
  const bool typing = g.exists<keyboard>();
  if (in.pressed && within(in.x, kFieldLeft, kFieldLeft + kFieldW) && within(in.y, kFieldTop, kFieldTop + kFieldH)) {
    audio().play("ui_beep");
    if (!typing) g.create<keyboard>(0, kScreenHeight);
  }
  if (!typing) {
    const Color first = [&] {
      auto* colour = g.first<color_select>();
      return colour ? colour->tankcolor : kTankColors[0].color;
    }();
    if (in.pressed && within(in.y, kTileTop, kTileTop + kTileH)) {
      for (int i = 0; i < 5; ++i) {
        const double left = kTileLeft + kTileStep * i;
        if (!within(in.x, left, left + kTileW)) continue;
        // The first player's colour stays theirs.
        if (kTankColors[i].color == first) {
          audio().play("noammo");
        } else {
          audio().play("ui_beep");
          sel->tankcolor2 = kTankColors[i].color;
        }
      }
    }
    const bool on_ok = within(in.x, kOkX, kOkX + kOkW) && within(in.y, kOkY, kOkY + kOkH);
    if (in.pressed && on_ok) {
      ok_pressed_ = 1;
      audio().play("ui_beep");
    }
    if (in.released) {
      // OK counts only when both press and release land on it; sliding off before letting go
      // cancels it.
      const bool done = ok_pressed_ && on_ok;
      ok_pressed_ = 0;
      if (done) {
        destroy();
        // Skips the final take_typed, which could otherwise read a buffer already returned to the
        // first player.
        return;
      }
    }
  }
  take_typed();
}

// Writes the cut text back to the buffer, so the field shows just what is kept. "Player Number2"
// becomes "Player Numb" in typed2 and "Player_Numb" in names2; an empty field stays empty in
// typed2 while names2 becomes "Player 2".
void player2_card::take_typed() {
  std::string& buffer = game().keyboard_string;
  buffer = cut_name(buffer);  // whatever was typed beyond the limit is lost
  if (auto* sel = game().first<opponent_select>()) {
    sel->typed2 = buffer;
    sel->names2 = match_name(buffer, "Player 2");
  }
}

void player2_card::on_draw() {
  Game& g = game();
  Canvas& c = canvas();
  const Assets& a = assets();
  auto* sel = g.first<opponent_select>();
  // The setup dims behind the card.
  c.set_color(kVeil);
  c.set_alpha(0.45);
  c.rect(0, 0, kScreenWidth, kScreenHeight);
  // Full opacity returns before the card is drawn, or it would be as faint as the veil.
  c.set_alpha(1);
  c.set_color(c_white);
  draw_self();
  c.sprite(a.sprite("spr_header"), 0, kX + kW / 2, kY - 22);
  c.set_halign(HAlign::Center);
  draw_front_text(*this, kX + kW / 2, kY - 8, "Player 2");
  c.set_halign(HAlign::Left);
  draw_front_text(*this, kX + 24, kFieldTop + 10, "Name");
  draw_front_text(*this, kX + 24, kTileTop + 12, "Tank");
  // Again here: keys made after the card type into the buffer later in the frame.
  take_typed();
  draw_front_text(*this, kFieldLeft + 6, kFieldTop + 10, g.keyboard_string + typing_cursor(*this));

  const auto* colour = g.first<color_select>();
  const Color first = colour ? colour->tankcolor : kTankColors[0].color;
  for (int i = 0; i < 5; ++i) {
    const double left = kTileLeft + kTileStep * i;
    const Color tint = kTankColors[i].color;
    const bool taken = tint == first;
    // Drawn before the tank so that it lies behind it.
    if (sel && tint == sel->tankcolor2) c.sprite(a.sprite("spr_setup_select"), 1, left, kTileTop);
    draw_preview(*this, left + 22, kTileTop + 41, kPreviewScale, tint, taken ? 0.3 : 1);
    // The first player's colour is marked as theirs.
    if (taken) c.sprite(a.sprite("spr_taken_mark"), 0, left + kTileW / 2, kTileTop + kTileH / 2);
  }
  c.sprite(a.sprite("spr_newgame_acept"), ok_pressed_ ? 3 : 1, kOkX, kOkY);
}

}  // namespace korv
