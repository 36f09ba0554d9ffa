/*
 * Wires a Game to the fixture's own canvas, audio and input, then steps it frame by frame.
 */
#include "support/test_game.h"

#include "frontend/screens.h"
#include "platform/shared_assets.h"

namespace korv::testing {

TestGame::TestGame(std::uint64_t seed, bool with_screens) : audio(&platform::shared_assets()) {
  Backends b{&platform::shared_assets(), &canvas, &audio, &input};
  game = std::make_unique<Game>(b, seed);
  if (with_screens) install_screens(*game);
}

void TestGame::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    game->frame();
    game->draw();
  }
}

bool TestGame::step_until(const std::function<bool()>& pred, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (pred()) return true;
    step();
  }
  // Catches a condition met by the last step; with max_frames 0 it is the only check.
  return pred();
}

}  // namespace korv::testing
