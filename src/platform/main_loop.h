// The frame loops: the window's fixed 60 Hz step and the headless run as fast as it goes.
// Both end when the game ends, the window closes, `frames` frames have run or `stop` says
// so; save_screenshot then renders the last frame on the software renderer.
#pragma once
#include <functional>

#include "runtime/game.h"
#include "runtime/output_file.h"

namespace korv::platform {

class SdlInput;

// A run of more than one game, or of a game another device shares (an online duel,
// app/online.h): the loop asks it for the game to run, hands it every tick of its clock,
// and asks it, when a game ends, for the game that follows.
class Director {
 public:
  virtual ~Director() = default;
  virtual Game& game() = 0;
  // `due` frames are due by the clock: runs those it may, each with its drawing pass, and
  // shows the last (or the last one again); answers how many it ran, or -1 to leave the
  // tick to the loop, which runs the due frames as it does for any game.
  virtual int tick(int due) = 0;
  // The game ended: true when another one takes its place (game() answers it).
  virtual bool next() = 0;
};

struct LoopConfig {
  long frames = -1;         // stop after this many frames; -1: run until the game ends
  bool screenshot = false;  // the last of `frames` is left undrawn, to be drawn once for the screenshot
  std::function<bool()> stop;  // asked before every frame: true ends the loop
  bool stats = false;          // a line a second about the frames shown (the window and the browser)
  // Frames before this one run as fast as they go (a kept match catching up), every one
  // drawn, the window showing one of them now and then.
  long fast_until = 0;
  Director* director = nullptr;  // the games to run instead of the one given, when there is one
};

// With a director, `game` is its first one.
void run_headless(Game& game, const LoopConfig& cfg);
// `canvas` draws into the window; `input` tells when the window was closed.
void run_window(Game& game, Canvas& canvas, const SdlInput& input, const LoopConfig& cfg);

// Draws the game's current frame on a fresh software target and writes it as PNG into
// `file`, which it closes. False when that failed (file.error() says why when it was the file).
bool save_screenshot(Game& game, Canvas& canvas, OutputFile& file);

}  // namespace korv::platform
