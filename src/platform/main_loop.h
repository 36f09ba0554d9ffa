// The frame loops: the window's fixed 60 Hz step and the headless run as fast as it goes.
// Both end when the game ends, the window closes or `frames` frames have run, and then
// render the last frame to `screenshot` on the software renderer when one is asked for.
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv::platform {

class SdlInput;

struct LoopConfig {
  long frames = -1;        // stop after this many frames; -1: run until the game ends
  std::string screenshot;  // PNG of the last frame; empty: none
};

// Both answer false only when the screenshot could not be written.
bool run_headless(Game& game, Canvas& canvas, const LoopConfig& cfg);
// `canvas` draws into the window; `input` tells when the window was closed.
bool run_window(Game& game, Canvas& canvas, const SdlInput& input, const LoopConfig& cfg);

// Draws the game's current frame on a fresh software target and writes it as PNG.
bool save_screenshot(Game& game, Canvas& canvas, const std::string& path);

}  // namespace korv::platform
