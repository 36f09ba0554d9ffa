/*
 * Builds a keyboard from separate key instances and turns releases over them into text in
 * game().keyboard_string. Each key holds the keyboard's handle; in its step it follows the
 * keyboard's position, works out whether it is held and acts on a release inside its box. The page
 * state, capsLock and altLock, lives in the keyboard: the two switch keys change it and the
 * character keys choose their face from it. A key's step must call follow() first, since that also
 * checks that the keyboard still exists.
 */
#include "frontend/keyboard.h"

#include <cmath>
#include <vector>

#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/image.h"
#include "runtime/input.h"

namespace korv {

// on_create reads the three strings with one index, so the other two need a character for every
// letter: entry 10 is a, @ and £.
const char* const kKeyboardLetters = "qwertyuiopasdfghjklzxcvbnm";
const char* const kKeyboardAlt = "1234567890@$%&*-+()!\"':;/?";
const char* const kKeyboardAlt2 = "~`|•√π÷×{}£¢€°^_=[]™®©¶\\<>";

namespace {

std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    // Some symbols take several bytes, √ for one takes three, so the cut follows whole characters.
    next_utf8(s, i);
    out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& ch : u)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return u;
}

constexpr double kKeyDepth = -101, kPressedKeyDepth = -102;  // in front of the keyboard

template <class K>
K* add_key(keyboard& kb, double ox, double oy, double w, double h) {
  K* k = kb.game().create<K>(kb.x + ox, kb.y + oy);
  k->board = kb.id();
  k->offset_x = ox;
  k->offset_y = oy;
  k->width = w;
  k->height = h;
  return k;
}

}  // namespace

// --- the keyboard ---

int keyboard::adjust_x(double v) const { return static_cast<int>(std::lround(v * keyboardWidth / 800.0)); }
int keyboard::adjust_y(double v) const { return static_cast<int>(std::lround(v * keyboardHeight / 240.0)); }

void keyboard::on_create() {
  depth = -100;
  set_sprite("spr_keyboard");
  keyboardWidth = kScreenWidth;
  // The height follows from the width, so both axes share a scale: 960 wide gives 288 high, 1.2
  // each way.
  keyboardHeight = static_cast<int>(std::lround(240.0 * keyboardWidth / 800.0));

  const auto letters = characters(kKeyboardLetters);
  const auto alt = characters(kKeyboardAlt);
  const auto alt2 = characters(kKeyboardAlt2);
  const double kw = adjust_x(74), kh = adjust_y(54), wide = adjust_x(104);
  // Starts and steps are scaled each by itself and then added up.
  int col = 0, row = 0;
  double start_x = 50;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // The letters a and z start the second and third rows, so a reordered layout must keep them at
    // row starts.
    if (letters[i] == "a") { start_x = 88; col = 0; ++row; }
    if (letters[i] == "z") { start_x = 166; col = 0; ++row; }
    // Rounding the step once keeps the gaps in a row equal. At 960 wide, s stands at 106 + 94 =
    // 200, where scaling 88 + 78 in one go would give 199.
    double ox = adjust_x(start_x) + col * adjust_x(78);
    double oy = adjust_y(28) + row * adjust_y(60);
    key* k = add_key<key>(*this, ox, oy, kw, kh);
    k->letter = letters[i];
    k->alt1 = alt[i];
    k->alt2 = alt2[i];
    k->currentKey = k->letter;
    ++col;
  }
  add_key<capslock>(*this, adjust_x(70), adjust_y(148), wide, kh);
  add_key<delete_key>(*this, adjust_x(725), adjust_y(148), wide, kh);
  add_key<altlock>(*this, adjust_x(100), adjust_y(208), wide, kh);
  for (auto [ch, cx] : {std::pair<const char*, double>{",", 200}, {".", 600}}) {
    key* k = add_key<key>(*this, adjust_x(cx), adjust_y(208), kw, kh);
    // The same face on each page, so no mode changes these two.
    k->letter = k->alt1 = k->alt2 = k->currentKey = ch;
  }
  add_key<space>(*this, adjust_x(400), adjust_y(208), adjust_x(304), kh);
  add_key<newline>(*this, adjust_x(700), adjust_y(208), wide, kh);
}

void keyboard::on_step() {
  // The keyboard moves before its keys update: they were made after it.
  x = 0;
  y = kScreenHeight - keyboardHeight;
  holdTimer = input().held ? holdTimer + 1 : 0;
  // Whoever types on a real keyboard finishes with its Enter, as with the on-screen one.
  if (input().key_hit(Key::Enter)) {
    audio().play("ui_beep");
    close();
  }
}

void keyboard::on_draw() { canvas().sprite_stretched(sprite, 0, x, y, keyboardWidth, keyboardHeight); }

void keyboard::close() {
  game().each<keyboard_key>([this](keyboard_key& k) {
    if (k.board == id()) k.destroy();
  });
  destroy();
}

// --- what every key shares ---

keyboard* keyboard_key::owner() const { return game().find_as<keyboard>(board); }

bool keyboard_key::follow() {
  // True promises the caller that owner() is not null; on false the key has destroyed itself and
  // its step must stop.
  keyboard* kb = owner();
  if (!kb) {
    destroy();
    return false;
  }
  x = kb->x + offset_x;
  y = kb->y + offset_y;
  const InputState& in = input();
  pressed = in.held && inside(in.x, in.y) ? 1 : 0;
  return true;
}

bool keyboard_key::inside(double px, double py) const {
  // The tests are strict, so a point exactly on an edge is outside.
  return x - width / 2 < px && px < x + width / 2 && y - height / 2 < py && py < y + height / 2;
}

bool keyboard_key::released_inside() const {
  const InputState& in = input();
  // Only the place of the release counts: a touch that began elsewhere and slid in works too.
  return in.released && inside(in.x, in.y);
}

void keyboard_key::draw_cap(int frame) {
  canvas().sprite_stretched(sprite, frame, x - width / 2, y - height / 2, width, height);
}

void keyboard_key::draw_label(double lx, double ly, const std::string& s, Color c, double scale) {
  Canvas& cv = canvas();
  cv.set_font(assets().font("fnt_font1"));
  cv.set_halign(HAlign::Center);
  cv.set_valign(VAlign::Middle);
  cv.set_color(c);
  cv.text_transformed(lx, ly, s, scale, scale, 0);
  cv.set_halign(HAlign::Left);
  cv.set_valign(VAlign::Top);
  cv.set_color(c_white);
}

void keyboard_key::on_draw() { draw_cap(pressed); }

// --- character keys ---

void key::on_create() {
  depth = kKeyDepth;
  set_sprite("spr_key");
}

void key::on_step() {
  if (!follow()) return;
  keyboard* kb = owner();
  // The key a has the faces a, A, @ and £ for the four states. The choice comes before the append
  // below, which types currentKey.
  if (kb->altLock == 0)
    currentKey = kb->capsLock == 1 ? upper(letter) : letter;
  else
    currentKey = kb->capsLock == 1 ? alt2 : alt1;
  // A pressed key draws over its neighbours, so its hint is not covered by them.
  depth = pressed ? kPressedKeyDepth : kKeyDepth;
  if (released_inside()) {
    game().keyboard_string += currentKey;
    // On the symbol pages capsLock marks the second page, so there it stays.
    if (kb->altLock == 0) kb->capsLock = 0;  // shift lasts for one letter
    audio().play("ui_beep");
  }
}

void key::on_draw() {
  draw_cap(pressed);
  draw_label(x, y, currentKey, c_black);
  keyboard* kb = owner();
  // The keyboard's holdTimer counts a touch anywhere, so after 60 frames a finger sliding onto
  // another key gets its hint at once.
  if (pressed && kb && kb->holdTimer > 60) {
    canvas().sprite_stretched(assets().sprite("spr_hint"), 0, x - hintWidth / 2, y - 2 * height, hintWidth,
                              hintHeight);
    draw_label(x, y - 1.5 * height, currentKey, c_black, 1.5);
  }
}

// --- shift ---

void capslock::on_create() {
  depth = kKeyDepth;
  set_sprite("spr_key_wide");
}

void capslock::on_step() {
  if (!follow()) return;
  if (released_inside()) {
    keyboard* kb = owner();
    kb->capsLock = kb->capsLock ? 0 : 1;
    audio().play("ui_beep");
  }
}

void capslock::on_draw() {
  keyboard* kb = owner();
  if (!kb) return;
  const bool letters = kb->altLock == 0;
  // A held key shows the state its release will bring: with shift on, pressing turns the light
  // off.
  const bool lit = letters && ((pressed && kb->capsLock == 0) || (!pressed && kb->capsLock == 1));
  draw_cap(lit ? 1 : 0);
  if (letters)
    canvas().sprite(assets().sprite("spr_capslock_icon"), kb->capsLock, x, y);
  else
    draw_label(x, y, kb->capsLock == 0 ? "=\\<" : "?123", c_white);
}

// --- the symbols switch ---

void altlock::on_create() {
  depth = kKeyDepth;
  set_sprite("spr_key_wide");
}

void altlock::on_step() {
  if (!follow()) return;
  if (released_inside()) {
    keyboard* kb = owner();
    kb->altLock = kb->altLock ? 0 : 1;
    // capsLock means shift for letters and second page for symbols; if kept, a pending shift would
    // open the second symbol page.
    kb->capsLock = 0;
    audio().play("ui_beep");
  }
}

void altlock::on_draw() {
  keyboard* kb = owner();
  if (!kb) return;
  draw_cap(pressed);
  draw_label(x, y, kb->altLock == 0 ? "?123" : "ABC", c_white);
}

// --- backspace ---

void delete_key::on_create() {
  depth = kKeyDepth;
  set_sprite("spr_key_wide");
}

void delete_key::on_step() {
  if (!follow()) return;
  if (pressed) {
    ++holdTimer;
    // The first repeat comes on frame 41; the count then drops to 31, so the next comes 10 frames
    // later.
    if (holdTimer > 40) {
      holdTimer -= 10;
      pop_utf8(game().keyboard_string);
      audio().play("ui_beep");
    }
  } else {
    holdTimer = 0;
  }
  // A short tap deletes here alone; a long hold that ends over the key deletes one more.
  if (released_inside()) {
    pop_utf8(game().keyboard_string);
    audio().play("ui_beep");
  }
}

void delete_key::on_draw() {
  draw_cap(pressed);
  canvas().sprite(assets().sprite("spr_delete_icon"), 0, x, y);
}

// --- space bar ---

void space::on_create() {
  depth = kKeyDepth;
  set_sprite("spr_key_space");
}

void space::on_step() {
  if (!follow()) return;
  if (released_inside()) {
    game().keyboard_string += " ";
    audio().play("ui_beep");
  }
}

// --- enter ---

void newline::on_create() {
  depth = kKeyDepth;
  set_sprite("spr_key_wide");
}

void newline::on_step() {
  if (!follow()) return;
  if (released_inside()) {
    audio().play("ui_beep");
    // close() destroys this key as well, so it comes last.
    owner()->close();
  }
}

void newline::on_draw() {
  draw_cap(pressed);
  canvas().sprite(assets().sprite("spr_newline_icon"), 0, x, y);
}

}  // namespace korv
