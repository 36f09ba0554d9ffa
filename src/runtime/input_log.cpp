/*
 * Converts one frame's input to a line of text and back, and builds recording and replay around
 * the same rule. Recorder and playback both carry the last state forward through new_frame, so a
 * frame that merely continues needs no line: one reports it as empty, the other reproduces it.
 */
#include "runtime/input_log.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korv {

namespace {

// The edges count too: on the frame the last button goes up nothing is held, yet the release must
// be written.
bool pad_in_play(const InputState& s) {
  return pad_bits(s.pad) || pad_bits(s.pad_pressed) || pad_bits(s.pad_released) || s.stick_x || s.stick_y;
}

// Doubles as C99 hex floats: exact both ways.
std::string exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

const char* kHex = "0123456789abcdef";

bool same(const InputState& a, const InputState& b) {
  return a.x == b.x && a.y == b.y && a.pressed == b.pressed && a.held == b.held && a.released == b.released &&
         a.down == b.down && a.key_pressed == b.key_pressed && a.key_released == b.key_released &&
         a.any_key == b.any_key && a.typed == b.typed && a.backspaces == b.backspaces && a.pad == b.pad &&
         a.pad_pressed == b.pad_pressed && a.pad_released == b.pad_released && a.stick_x == b.stick_x &&
         a.stick_y == b.stick_y;
}

}  // namespace

std::string encode_input(const InputState& s) {
  // A touch that goes down and up within one frame gives 1 + 4 = 5.
  unsigned flags = (s.pressed ? 1u : 0u) | (s.held ? 2u : 0u) | (s.released ? 4u : 0u) | (s.any_key ? 8u : 0u);
  std::string typed = "-";  // never empty, so the line always has all its words
  for (unsigned char c : s.typed) {
    // The dash goes at the first byte, so "Hi" becomes 4869. A dash is no hex digit, so it cannot
    // be mistaken for text.
    if (typed == "-") typed.clear();
    typed += kHex[c >> 4];
    typed += kHex[c & 15];
  }
  std::string line = exact(s.x) + " " + exact(s.y) + " " + std::to_string(flags) + " " +
                     std::to_string(key_bits(s.down)) + " " + std::to_string(key_bits(s.key_pressed)) + " " +
                     std::to_string(key_bits(s.key_released)) + " " + std::to_string(s.backspaces) + " " + typed;
  if (pad_in_play(s))
    line += " p " + std::to_string(pad_bits(s.pad)) + " " + std::to_string(pad_bits(s.pad_pressed)) + " " +
            std::to_string(pad_bits(s.pad_released)) + " " + std::to_string(s.stick_x) + " " +
            std::to_string(s.stick_y);
  return line;
}

// Everything is parsed into locals and checked first, so a rejected line leaves s untouched.
bool decode_input(const std::string& line, InputState& s) {
  std::istringstream in(line);
  std::string x, y, typed;
  unsigned flags = 0, down = 0, pressed = 0, released = 0;
  int backspaces = 0;
  if (!(in >> x >> y >> flags >> down >> pressed >> released >> backspaces >> typed)) return false;
  unsigned pad = 0, pad_pressed = 0, pad_released = 0;
  long stick_x = 0, stick_y = 0;
  std::string rest;
  if (in >> rest) {
    if (rest != "p" || !(in >> pad >> pad_pressed >> pad_released >> stick_x >> stick_y)) return false;
    const unsigned all_pad = (1u << kPadCount) - 1;
    // A bit past the last button in any of the three masks lifts their union above all_pad.
    if ((pad | pad_pressed | pad_released) > all_pad || stick_x < -kStickMax - 1 || stick_x > kStickMax ||
        stick_y < -kStickMax - 1 || stick_y > kStickMax)
      return false;
    if (in >> rest) return false;
  }
  char* end = nullptr;
  double px = std::strtod(x.c_str(), &end);
  // The whole word must be a number; trailing characters reject the line.
  if (*end) return false;
  double py = std::strtod(y.c_str(), &end);
  if (*end) return false;
  const unsigned all = (1u << kKeyCount) - 1;
  if (flags > 15 || (down | pressed | released) > all || backspaces < 0) return false;
  std::string text;
  if (typed != "-") {
    if (typed.size() % 2) return false;
    for (std::size_t i = 0; i < typed.size(); i += 2) {
      auto nib = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
      int hi = nib(typed[i]), lo = nib(typed[i + 1]);
      if (hi < 0 || lo < 0) return false;
      text += static_cast<char>(hi * 16 + lo);
    }
  }
  s.x = px;
  s.y = py;
  s.pressed = flags & 1u;
  s.held = flags & 2u;
  s.released = flags & 4u;
  s.any_key = flags & 8u;
  set_key_bits(s.down, down);
  set_key_bits(s.key_pressed, pressed);
  set_key_bits(s.key_released, released);
  s.backspaces = backspaces;
  s.typed = std::move(text);
  // The masks are still zero when the line had no pad part, which clears whatever s held before.
  set_pad_bits(s.pad, pad);
  set_pad_bits(s.pad_pressed, pad_pressed);
  set_pad_bits(s.pad_released, pad_released);
  s.stick_x = static_cast<int>(stick_x);
  s.stick_y = static_cast<int>(stick_y);
  return true;
}

void InputRecorder::poll(InputState& state, long frame) {
  inner_.poll(state, frame);
  // What this frame would be if nothing happened: the last one without its edges.
  last_.new_frame();
  // A touch pressed on frame 3 and held gives a line with flags 3, then an empty one on frame 4,
  // because last_ without its edges is already the same held touch. Its release is written again.
  out_(frame, same(state, last_) ? std::string() : encode_input(state));
  last_ = state;
}

void InputPlayback::poll(InputState& state, long frame) {
  if (inner_) inner_->poll(scratch_, frame);
  last_.new_frame();
  while (next_ < frames_.size() && frames_[next_].frame < frame) ++next_;  // frames already gone
  // Frames must be in ascending order, as next_ never goes back. With no entry for this frame
  // last_ stands: held keys stay held, while edges and typed text are gone.
  if (next_ < frames_.size() && frames_[next_].frame == frame) last_ = frames_[next_++].state;
  state = last_;
}

}  // namespace korv
