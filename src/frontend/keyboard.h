// The on-screen keyboard: a letters layout with a one-letter shift, two symbol pages, a
// space bar, a backspace that repeats while held and an enter key that closes it. It
// types into the game's typed-text buffer (Game::keyboard_string), the one a hardware
// keyboard types into too, and knows nothing about what the text is for.
//
// Sizes are on an 800 x 240 design grid scaled to the view port's width; the keyboard
// stands at the bottom of the screen from the frame after it is opened.
#pragma once
#include <string>

#include "runtime/game.h"
#include "runtime/instance.h"

namespace korv {

class keyboard : public Instance {
 public:
  int capsLock = 0;  // letters: the next letter is upper case; symbols: the second page
  int altLock = 0;   // 0 letters, 1 symbols
  int keyboardWidth = 800;
  int keyboardHeight = 240;
  int holdTimer = 0;  // frames the touch has been held, anywhere

  void on_create() override;  // builds its 33 keys
  void on_step() override;
  void on_draw() override;

  int adjust_x(double v) const;
  int adjust_y(double v) const;
  void close();  // the keyboard and every key go
};

// What every key shares: its box, centred on its position, which follows the keyboard.
class keyboard_key : public Instance {
 public:
  Handle board = noone;
  double offset_x = 0, offset_y = 0;
  double width = 74, height = 54;
  int pressed = 0;

  void on_draw() override;

 protected:
  keyboard* owner() const;
  // Moves to the keyboard plus the offset and updates `pressed`; false once the keyboard is gone.
  bool follow();
  bool inside(double px, double py) const;
  bool released_inside() const;
  // The key cap stretched to the box, frame 1 while pressed.
  void draw_cap(int frame);
  void draw_label(double lx, double ly, const std::string& s, Color c, double scale = 1);
};

// A character key with its three faces.
class key : public keyboard_key {
 public:
  std::string letter, alt1, alt2;
  std::string currentKey;
  double hintWidth = 94, hintHeight = 84;

  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

class capslock : public keyboard_key {  // shift, and the page switch of the symbols
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};
class altlock : public keyboard_key {  // letters <-> symbols
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};
class delete_key : public keyboard_key {  // backspace (`delete` is a keyword of the language)
 public:
  int holdTimer = 0;
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};
class space : public keyboard_key {
 public:
  void on_create() override;
  void on_step() override;
};
class newline : public keyboard_key {  // enter: closes the keyboard
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// The three layouts, one face per character key in key order (row by row).
extern const char* const kKeyboardLetters;
extern const char* const kKeyboardAlt;
extern const char* const kKeyboardAlt2;

}  // namespace korv
