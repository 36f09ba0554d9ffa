// A restless thumb on a gamepad, for the tests that play at random: buttons pressed and
// let go by chance, the stick pushed about now and then.
#pragma once
#include "runtime/input.h"
#include "runtime/random.h"

namespace korv::testing {

// One frame of it on `s` (whose per-frame edges are already cleared).
inline void random_pad(Random& rng, InputState& s, double press, double release, double push) {
  for (int b = 0; b < kPadCount; ++b) {
    auto i = static_cast<std::size_t>(b);
    if (s.pad[i] && rng.u(1) < release) {
      s.pad[i] = false;
      s.pad_released[i] = true;
    } else if (!s.pad[i] && rng.u(1) < press) {
      s.pad[i] = s.pad_pressed[i] = true;
    }
  }
  if (rng.u(1) < push) {
    s.stick_x = rng.choose({0, 0, 3000, -12000, 25000, kStickMax, -kStickMax - 1});
    s.stick_y = rng.choose({0, 0, -5000, 15000, -28000, kStickMax, -kStickMax - 1});
  }
}

}  // namespace korv::testing
