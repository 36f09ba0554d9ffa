// The gamepad in battle. Left and right on the d-pad or the stick turn the barrel, up and
// down set the power (the stick by how far it is pushed); the shoulder buttons step through
// the weapons, A fires, X opens the weapon list, the triggers drive left and right, Start,
// Back or B open the pause menu. The buttons act through the bar's own controls, with the
// tap a finger would make, so every rule of firing, stock and turns holds as it does for a
// touch; the aim moves the angle and the power as the bar's step keys do, in whole power
// points, and the open power gauge's handle follows.
#pragma once
#include <optional>

#include "runtime/game.h"
#include "runtime/input.h"
#include "runtime/pad.h"

namespace korv {

struct PadBattle {
  PadRepeat repeat;
  double power_carry = 0;  // the stick's part of a power point not yet applied
};

// Acts on this frame's pad input; answers the tap to make, if a button asked for one.
std::optional<TouchPoint> pad_battle(Game& game, const InputState& in, PadBattle& state);

}  // namespace korv
