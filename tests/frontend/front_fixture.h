// A headless game with every screen, started on a chosen screen, and short ways to touch it.
#pragma once
#include <string>

#include "support/test_game.h"

namespace korv::testing {

struct Front : TestGame {
  explicit Front(const std::string& first = "menu", std::uint64_t seed = 1) : TestGame(seed, true) {
    game->start(first);
  }
  long now() const { return game->frame_count(); }
  // A touch pressed and lifted in the next frame, then that frame runs.
  void tap(double x, double y) {
    input.tap(now(), x, y);
    step();
  }
  // Down in the next frame, held for `frames` frames, lifted in the frame after.
  void hold(double x, double y, int frames) {
    input.tap(now(), x, y, frames);
    step(frames + 1);
  }
  const std::string& screen() const { return game->screen(); }
};

}  // namespace korv::testing
