// What the gamepad's rules share: the touch a pad's press stands for, and a direction held
// down that steps once as it goes down and then, after a short wait, again and again, as a
// keyboard's keys repeat (the d-pad, or the stick pushed well over, moving a focus or an
// aim). Counted in frames, so a replay repeats the same.
#pragma once
#include "runtime/input.h"

namespace korv {

// A place a finger would touch, on the 800 x 480 screen.
struct TouchPoint {
  double x = 0, y = 0;
};

// A tap there, pressed and lifted inside this frame, as a quick finger makes it.
inline void tap_at(InputState& in, TouchPoint p) {
  in.x = p.x;
  in.y = p.y;
  in.pressed = in.released = true;
  in.held = false;
}

enum class PadDir { Up, Down, Left, Right, None };

class PadRepeat {
 public:
  static constexpr int kFirstWait = 18;   // frames before the first repeat
  static constexpr int kEvery = 5;        // frames between repeats
  static constexpr int kStickPush = 20000;  // the stick counts as a direction past this

  // The direction to step this frame, if any. One direction counts at a time: up, down,
  // left, right in that order, the d-pad before the stick.
  PadDir step(const InputState& in, bool with_stick = true) {
    const PadDir now = held(in, with_stick);
    if (now == PadDir::None) {
      dir_ = PadDir::None;
      return PadDir::None;
    }
    if (now != dir_) {
      dir_ = now;
      wait_ = kFirstWait;
      return now;
    }
    if (--wait_ > 0) return PadDir::None;
    wait_ = kEvery;
    return now;
  }
  PadDir held_dir() const { return dir_; }
  // The direction the d-pad, else the stick, holds.
  static PadDir held(const InputState& in, bool with_stick = true) {
    if (in.pad_down(Pad::Up)) return PadDir::Up;
    if (in.pad_down(Pad::Down)) return PadDir::Down;
    if (in.pad_down(Pad::Left)) return PadDir::Left;
    if (in.pad_down(Pad::Right)) return PadDir::Right;
    if (!with_stick) return PadDir::None;
    const int ax = in.stick_x < 0 ? -in.stick_x : in.stick_x, ay = in.stick_y < 0 ? -in.stick_y : in.stick_y;
    if (ax < kStickPush && ay < kStickPush) return PadDir::None;
    if (ax >= ay) return in.stick_x < 0 ? PadDir::Left : PadDir::Right;
    return in.stick_y < 0 ? PadDir::Up : PadDir::Down;
  }

 private:
  PadDir dir_ = PadDir::None;
  int wait_ = 0;
};

}  // namespace korv
