// A battle ready for the player's first shot, and taps on the control bar's keys; against
// the computer, or against a second person on the same device.
#pragma once
#include <string>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/room_game.h"
#include "battle/tank_body.h"
#include "support/test_game.h"

namespace korv::testing {

// Middle of each control's touch area.
struct Spot {
  double x, y;
};
inline constexpr Spot kFire{760, 445}, kLeft{52, 448}, kRight{106, 448}, kWeapons{222, 445},
    kUpAngle{329, 444}, kDownAngle{431, 444}, kPowerReadout{560, 445}, kPowerMinus{507, 444},
    kPowerPlus{611, 444}, kPrevWeapon{138, 431}, kNextWeapon{138, 461};

struct Duel {
  TestGame t;
  explicit Duel(std::uint64_t seed = 5, Opponent against = Opponent::computer) : t(seed) {
    opponent_preset(*t).opponent = against;
    t->add_screen("room_game", build_room_game);
    t->start("room_game");
    t.step(90);  // both tanks have landed
  }
  Globals& g() { return globals(*t); }
  tank& me() { return *t->first<tank>(); }
  enemy& them() { return *t->first<enemy>(); }
  void tap(Spot s) {
    t.input.tap(t->frame_count(), s.x, s.y);
    t.step();
  }
  void release_at(double x, double y) { tap({x, y}); }
  int plays(const std::string& sound) const { return t.audio.count("play", sound); }
};

}  // namespace korv::testing
