// What the bar's controls share: how a control hears the touch, and the drawing depths
// that keep the bar over the field and the pop-ups over the bar.
#pragma once
#include "runtime/instance.h"
#include "runtime/input.h"

namespace korv {

inline constexpr double kControlDepth = -50;   // the bar
inline constexpr double kGaugeDepth = -60;     // the power gauge, over the bar
inline constexpr double kNoticeDepth = -70;
inline constexpr double kSelectorDepth = -80;  // the weapon selector, over everything

// The touch went down this frame inside the control's area (and no control above it
// took it: one touch, one action).
inline bool pressed_over(const Instance& i) {
  const InputState& in = i.input();
  return in.pressed && i.point_in(in.x, in.y) && i.touch_is_mine();
}
inline bool released_over(const Instance& i) {
  const InputState& in = i.input();
  return in.released && i.point_in(in.x, in.y) && i.touch_is_mine();
}
inline bool touch_over(const Instance& i) {
  const InputState& in = i.input();
  return i.point_in(in.x, in.y) && i.touch_is_mine();
}

// Plays `name` unless it is still sounding.
void play_once(Instance& i, const char* name);

}  // namespace korv
