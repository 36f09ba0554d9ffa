#include "player/pad_controls.h"

#include <cmath>

#include "battle/globals.h"
#include "battle/tank_body.h"
#include "player/controls.h"
#include "player/pause.h"
#include "player/selector.h"
#include "runtime/audio.h"

namespace korv {

namespace {

// The stick moves nothing inside this much of its reach, so a worn stick resting off
// centre leaves the aim alone.
constexpr int kDeadZone = 6000;
constexpr double kMostDegreesAFrame = 1.5;  // the stick pushed all the way: 90 degrees a second
constexpr double kMostPointsAFrame = 0.6;   // and 36 power points a second

// How far the stick is pushed past the dead zone, 0..1, signed, growing slowly at first
// so a small push aims finely.
double push(int v) {
  const int a = v < 0 ? -v : v;
  if (a <= kDeadZone) return 0;
  double t = static_cast<double>(a - kDeadZone) / static_cast<double>(kStickMax - kDeadZone);
  if (t > 1) t = 1;
  return v < 0 ? -t * t : t * t;
}

template <class K>
std::optional<TouchPoint> middle_of(Game& game) {
  K* k = game.first<K>();
  if (!k) return std::nullopt;
  const Box b = k->bbox();
  return TouchPoint{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// The aim of the side whose input this frame is: the player's, or the second person's.
PersonControls aim_of(Game& game) { return person_controls(globals(game), controls_side(game)); }

void turn_barrel(Game& game, double degrees) {
  double& angle = aim_of(game).angle;
  angle += degrees;
  if (angle > 359) angle -= 360;
  if (angle < 0) angle += 360;
}

void step_power(Game& game, int points) {
  double& charge = aim_of(game).charge;
  int p = static_cast<int>(std::lround(charge * 12)) + points;
  p = p < 0 ? 0 : p > 100 ? 100 : p;
  charge = p / 12.0;
  // While the gauge is open its handle decides the power: it moves to the new value.
  if (auto* hand = game.first<power_hand>()) hand->x = 400 + std::round(p * 2.4);
}

}  // namespace

std::optional<TouchPoint> pad_battle(Game& game, const InputState& in, PadBattle& state) {
  // The d-pad: one degree or one power point a step, with a beep as the step keys give.
  const PadDir d = state.repeat.step(in, false);
  if (d != PadDir::None) {
    if (d == PadDir::Left || d == PadDir::Right) turn_barrel(game, d == PadDir::Left ? 1 : -1);
    else step_power(game, d == PadDir::Up ? 1 : -1);
    const bool first = in.pad_hit(Pad::Left) || in.pad_hit(Pad::Right) || in.pad_hit(Pad::Up) || in.pad_hit(Pad::Down);
    if (first) game.audio().play("ui_beep");
  }
  // The stick: smoothly, by how far it is pushed; right turns the barrel right (the
  // angle falls), up raises the power.
  if (const double sx = push(in.stick_x); sx != 0) turn_barrel(game, -sx * kMostDegreesAFrame);
  const double sy = push(in.stick_y);
  if (sy == 0) {
    state.power_carry = 0;
  } else {
    state.power_carry -= sy * kMostPointsAFrame;
    const int whole = static_cast<int>(state.power_carry);  // toward zero
    if (whole != 0) {
      step_power(game, whole);
      state.power_carry -= whole;
    }
  }

  // One tap a frame, the first button that asks.
  if (in.pad_hit(Pad::A)) return middle_of<buttom_fire>(game);
  if (in.pad_hit(Pad::X)) return middle_of<select>(game);
  if (in.pad_hit(Pad::Start) || in.pad_hit(Pad::Back) || in.pad_hit(Pad::B)) return middle_of<pause_button>(game);
  if (in.pad_hit(Pad::LeftShoulder)) return middle_of<up_weapon>(game);
  if (in.pad_hit(Pad::RightShoulder)) return middle_of<down_weapon>(game);
  if (in.pad_hit(Pad::LeftTrigger)) return middle_of<left>(game);
  if (in.pad_hit(Pad::RightTrigger)) return middle_of<right>(game);
  return std::nullopt;
}

}  // namespace korv
