// The gamepad on every screen. The d-pad (or the stick) moves a focus between the controls
// of the screen, or of the pop-up open over it; A presses the focused control with a tap
// where a finger would, B takes the screen's way back, Start the pause menu. In battle
// the pad aims and fires instead (player/pad_controls.h).
//
// It works by turning the pad's buttons into the touches a player would make, before any
// instance hears the frame's input, so each control keeps its one rule for being pressed
// and a recording of the pad's buttons replays the same. While the pad is in use a focus
// ring marks the control it stands on and the pointer rests there, so the control shows its
// hover look too; a touch or a moved mouse hands over to the pointer again.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "runtime/game.h"
#include "runtime/instance.h"
#include "runtime/pad.h"

namespace korv {

struct FocusTarget {
  Box box;                    // where the ring goes
  TouchPoint at;              // where a press lands
  // Left and right drag along this control instead of moving the focus (the volume
  // slider): `step` pixels at a time, within the box.
  double drag_step = 0;
};

// The controls the pad can reach now.
struct FocusLayer {
  std::string name;  // which set of controls ("menu", "room_setup/keyboard")
  std::vector<FocusTarget> targets;
  int first = 0;                              // the focus when the layer opens
  std::optional<TouchPoint> back;             // where B touches
  std::optional<TouchPoint> beyond_up, beyond_down;  // touched when the focus can go no further
  std::optional<TouchPoint> previous, next;   // the shoulder buttons (the store's pages)
  bool anywhere = false;  // no controls: any button touches the screen (title, credits)
  bool battle = false;    // the pad aims and fires
};

FocusLayer focus_layer(Game& game);

// Hooks the pad's focus into the game's frame and its ring over the picture.
void install_pad_focus(Game& game);

// The control the pad's focus stands on now; none while the pad is not in use.
std::optional<FocusTarget> pad_focus(Game& game);

}  // namespace korv
