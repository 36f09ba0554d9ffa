// A restless player: random touches, holds, drags, keys and typing, from its own seed.
#pragma once
#include <string>

#include "runtime/input.h"
#include "runtime/random.h"

namespace korv::testing {

// Each touch is planned when it starts, and later polls count it down. All choices are drawn from
// rng_, and which draws happen depends on the state, so adding or reordering one changes the rest
// of a seed's play.
class RandomInput final : public InputSource {
 public:
  explicit RandomInput(std::uint64_t seed) : rng_(seed) {}

  void poll(InputState& s, long) override {
    s.new_frame();
    if (s.held) {
      // A hold of 3 drags on two polls and lifts on the third, without moving.
      if (--hold_ <= 0) {
        s.released = true;
        s.held = false;
      } else if (drag_) {
        // Not clamped: a long drag may leave the 800 by 480 area.
        s.x += dx_;
        s.y += dy_;
      }
    } else if (rng_.u(1) < 0.08) {
      s.x = rng_.u(800);
      s.y = rng_.u(480);
      s.pressed = s.held = true;
      hold_ = rng_.choose({0, 1, 3, 12, 40, 90});
      drag_ = rng_.u(1) < 0.3;
      dx_ = rng_.range(-6, 6);
      dy_ = rng_.range(-4, 4);
      // A tap: pressed and released in one frame, never held.
      if (hold_ == 0) {
        s.released = true;
        s.held = false;
      }
    }
    for (int k = 0; k < kKeyCount; ++k) {
      auto i = static_cast<std::size_t>(k);
      if (s.down[i] && rng_.u(1) < 0.2) {
        s.down[i] = false;
        s.key_released[i] = true;
      } else if (!s.down[i] && rng_.u(1) < 0.004) {
        s.down[i] = s.key_pressed[i] = true;
        if (static_cast<Key>(k) == Key::Backspace) ++s.backspaces;
      }
    }
    // Rebuilt after the key loop, so a key let go this frame no longer counts.
    s.any_key = false;
    for (bool d : s.down) s.any_key = s.any_key || d;
    if (rng_.u(1) < 0.01) s.typed = rng_.choose<std::string>({"a", "Z", "7", " ", "é", "€", "ß", "?!", "ok"});
  }

 private:
  Random rng_;
  int hold_ = 0;
  bool drag_ = false;
  double dx_ = 0, dy_ = 0;
};

}  // namespace korv::testing
