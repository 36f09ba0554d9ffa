// Lets go of the art that only the screens left behind showed, in a process where one game
// plays (the window, a headless run): once the next screen has been made and drawn once,
// whatever pointed at that art has died with its screen (the few objects that outlive
// screens draw none of it), and a later lookup paints it again. A whole match thus holds
// the art of the screen it shows, not of every screen it has shown.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/assets.h"
#include "runtime/game.h"

namespace korv::platform {

class ArtRelease {
 public:
  ArtRelease() = default;
  explicit ArtRelease(const Game& game) : game_(&game), screen_(game.screen()) {}
  // Call before each frame is stepped (or each run of frames drawn once), and after the
  // frame is drawn.
  void before_frame() {
    if (game_) period_ = game_->assets().art_clock();
  }
  void after_draw();
  // While held (a match caught up at full speed, its screens coming round every round),
  // the art of screens left behind stays: painting it again each round would cost more
  // than keeping it for a moment.
  void hold(bool held) { held_ = held; }

 private:
  const Game* game_ = nullptr;
  std::string screen_;
  std::uint64_t period_ = 0;
  bool held_ = false;
};

}  // namespace korv::platform
