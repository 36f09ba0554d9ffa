/*
 * Lets the person at the controls choose the weapon their tank fires, from a scrolling list or by
 * single steps. The list takes its ids once, when it is created, while the stock beside each row
 * is looked up afresh at every draw. Drawing and touch handling both turn a visible row into a
 * weapon by adding `scroll` to the row number, so the two must change together. A pick and a step
 * key both end in the same place, the `weapon` of the controlled tank, which the fire button
 * reads.
 */
#include "player/selector.h"

#include <cmath>
#include <map>

#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "player/control_touch.h"
#include "runtime/assets.h"

namespace korv {

int weapon_icon(const std::string& id) {
  static const std::map<std::string, int> frames = {
      {"ss", 0},   {"ts", 1},   {"fs", 2},   {"mg", 22},  {"ru", 23},  {"rd", 24},  {"bm", 20},   {"bm2", 21},
      {"cb", 8},   {"fob", 11}, {"cl", 31},  {"cl2", 6},  {"fb", 10},  {"gb", 9},   {"fi", 13},   {"fi2", 26},
      {"fl", 11},  {"sno", 12}, {"rb", 14},  {"snw", 15}, {"lb2", 16}, {"ab", 27},  {"sb", 17},   {"fb2", 33},
      {"sb2", 18}, {"sb3", 19}, {"bb", 28},  {"cr", 30},  {"bb2", 29}, {"sn", 4},   {"nb", 32},   {"frog", 34}};
  auto it = frames.find(id);
  return it == frames.end() ? 0 : it->second;
}

namespace {
// The stock of the person at the controls: their tank's map, or the match's while no tank
// stands.
const AmmoMap* player_ammo(Game& game) {
  // May be null, when there is neither a tank nor a match controller; callers must test for it.
  if (tank_body* t = controlled_body(game)) return t->ammo();
  if (auto* c = game.find_as<cannoncontroller>(globals(game).creator)) return c->ammo_of(controls_side(game));
  return nullptr;
}
}  // namespace

void weapon_selector::on_create() {
  sprite = assets().sprite("sprite106");
  depth = kSelectorDepth;
  touch_target = true;
  const AmmoMap* ammo = player_ammo(game());
  if (!ammo) return;
  for (const std::string& id : globals(*this).weapons) {
    auto it = ammo->find(id);
    if (it == ammo->end()) continue;
    // 99 only lets endless stock pass the test below; the figure on screen comes from the entry's
    // own text().
    int stock = it->second.inf ? 99 : it->second.n;
    if (stock > 0 && id.find('-') == std::string::npos) available.push_back(id);
  }
}

void weapon_selector::scroll_up() {
  play_once(*this, "ui_beep");
  if (scroll > 0) --scroll;
}

void weapon_selector::scroll_down() {
  play_once(*this, "ui_beep");
  // With 8 weapons `scroll` stops at 2, showing rows 2 to 7; with six or fewer the limit is 0 or
  // below and the list stays put.
  if (scroll < count() - max_shown) ++scroll;
}

void weapon_selector::on_step() {
  const InputState& in = input();
  if (in.key_hit(Key::Down)) scroll_down();
  if (in.key_hit(Key::Up)) scroll_up();
  if (!in.released) return;
  const double mx = in.x, my = in.y;
  // A pick or a scroll is a touch that went down on the list; any release outside it,
  // whoever's touch it is, closes it.
  const bool mine = game().touch_owner() == id();
  // Bounded by the rows in use, not the full height, so the index below stays inside `available`.
  // With four weapons, a tap under the fourth row picks nothing and leaves the list open.
  if (mine && mx > x && mx < x + kListWidth && my > y && my < y + kRowHeight * rows()) {
    // A touch 80 px below the top gives row 2; with `scroll` at 3 that is available[5].
    int i = static_cast<int>(std::floor((my - y) / kRowHeight));
    if (tank_body* t = controlled_body(game())) t->weapon = available[static_cast<std::size_t>(scroll + i)];
    play_once(*this, "ui_beep");
    destroy();
    return;
  }
  const bool scroll_column = mine && mx > x + kListWidth && mx < x + kWidth;
  // The middle of the column, from 64 to 152 px down, does nothing.
  if (scroll_column && my > y && my < y + 64) scroll_up();
  else if (scroll_column && my > y + 152 && my < y + kHeight) scroll_down();
  else if (mx > x + kWidth || mx < x || my < y || my > y + kHeight) {
    play_once(*this, "ui_beep");
    destroy();
  }
}

void weapon_selector::on_draw() {
  Canvas& c = canvas();
  c.sprite(sprite, 0, x, y, 1, 1, 0, c_white, 0.4);
  const Sprite* row = assets().sprite("spr_selet1");
  const Sprite* icons = assets().sprite("spr_weapons");
  const AmmoMap* ammo = player_ammo(game());
  c.set_font(assets().font("fntSmall"));
  c.set_color(c_black);
  c.set_halign(HAlign::Left);
  const Globals& g = globals(*this);
  for (int j = 0; j < rows(); ++j) {
    const std::string& id = available[static_cast<std::size_t>(scroll + j)];
    const double ry = y + kRowHeight * j;
    c.sprite(row, 0, x, ry + 1);
    c.sprite(icons, weapon_icon(id), x + 1, ry + 1);
    auto name = g.weapon_text.find(id);
    c.text(x + 38, ry + 2, name != g.weapon_text.end() ? name->second : id);
    if (ammo) {
      auto it = ammo->find(id);
      if (it != ammo->end()) c.text(x + 274, ry + 2, it->second.text());
    }
  }
  c.set_color(c_white);
  const Sprite* arrow = assets().sprite("spr_scroll_arrow");
  if (scroll >= 1) c.sprite(arrow, 1, x + 350, y + 28);
  // Hidden once the last weapon is in view: of 8, at `scroll` 2, exactly six remain.
  if (count() > max_shown && count() - scroll != max_shown) c.sprite(arrow, 0, x + 350, y + 190);
}

void up_weapon::on_create() {
  set_sprite("spr_up_weapon");
  depth = kControlDepth;
}
void up_weapon::on_step() {
  if (!pressed_over(*this)) return;
  audio().play("ui_beep");
  // Works on the tank directly, so the list need not be open.
  if (tank_body* t = controlled_body(game())) t->weapon = prevweapon(game(), t->weapon);
}

void down_weapon::on_create() {
  set_sprite("spr_down_weapon");
  depth = kControlDepth;
}
void down_weapon::on_step() {
  if (!pressed_over(*this)) return;
  audio().play("ui_beep");
  if (tank_body* t = controlled_body(game())) t->weapon = nextweapon(game(), t->weapon);
}

}  // namespace korv
