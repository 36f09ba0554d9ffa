// A real game on headless backends for tests: null canvas, recording audio, scripted input.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace korv::testing {

struct TestGame {
  explicit TestGame(std::uint64_t seed = 1, bool with_screens = false);

  NullBackend backend;
  Canvas canvas{backend};
  RecordingAudio audio;
  ScriptedInput input;
  std::unique_ptr<Game> game;

  // One update and one drawing pass, as the main loop does.
  void step(int frames = 1);
  // Steps until pred() holds or max_frames pass; true when it held.
  bool step_until(const std::function<bool()>& pred, int max_frames);
  Game& operator*() { return *game; }
  Game* operator->() { return game.get(); }
};

}  // namespace korv::testing
