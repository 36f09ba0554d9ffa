// Lets go of the art that only the screens left behind showed, in a process where one game
// plays (the window, a headless run): once the next screen has been made and drawn once,
// whatever pointed at that art has died with its screen (the few objects that outlive
// screens draw none of it), and a later lookup paints it again. A whole match thus holds
// the art of the screen it shows, not of every screen it has shown.
// In the window it also makes ahead the art and sound left to first use: on a painter
// thread of its own, first the art of the screens a player may go to next (Game::art_next),
// then what stays once made (fonts, sounds, the battle's sprites), so a screen's first frame
// seldom paints anything and no frame waits for what is made ahead. In the browser, which
// has one thread, what stays once made is made between frames instead.
// Once the painter has made the next screens' art, the window's backend is handed what
// those screens draw the same way frame after frame (Game::drawn_next: the menu's grain)
// and makes ahead, between frames, what it keeps of it (the grain's lights), so the menu's
// first frames draw none of it the slow way.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/assets.h"
#include "runtime/game.h"

namespace korv::platform {

class ArtRelease {
 public:
  ArtRelease();
  explicit ArtRelease(Game& game);
  ~ArtRelease();
  ArtRelease(ArtRelease&&) noexcept;
  ArtRelease& operator=(ArtRelease&&) noexcept;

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
  // Between frames, `ms_free` milliseconds before the next one is due, once a frame has
  // been shown: starts the painter thread where there is one; elsewhere makes one thing
  // ahead when there is time for it; then a part of what the window's backend makes ahead.
  // True when it made something (the caller need not sleep).
  bool make_ahead(double ms_free);

 private:
  // The time left before the next frame that one thing made ahead may take: most take
  // less on the development machine (a sound 0.1 to 8 ms, a font 5 to 12); the two tunes
  // and the battle's largest step take longer, and leave a frame or two late.
  static constexpr double kAheadMs = 8;
  // The backend's work ahead goes in parts of this long, while at least kAheadAtLeastMs
  // are left before the next frame.
  static constexpr double kPartMs = 1, kAheadAtLeastMs = 4;
  class Painter;  // the painter thread

  void let_go();
  // Hands the window's backend what the screens after the shown one draw (none: what it
  // kept for the last screen may go).
  void hand_drawn_next();

  Game* game_ = nullptr;
  std::string screen_;
  std::uint64_t period_ = 0;
  std::uint64_t let_go_since_ = 0;  // a letting go put off while the painter paints; 0: none
  bool held_ = false;
  bool shown_ = false;       // a frame has been drawn
  bool ahead_done_ = false;  // nothing is left to make ahead
  bool drawn_next_handed_ = false;  // for the shown screen
  [[maybe_unused]] std::uint64_t painter_asked_ = 0;  // hand-offs to the painter (none in the browser)
  std::unique_ptr<Painter> painter_;
};

// Makes now the art of the screens that may follow the game's current one: before a
// window's first frame, for the start-up screen, which gives way to the title on it.
void make_art_next(const Game& game);

// Hands `backend` what `draw` draws, as what a coming screen draws (RenderBackend::ahead),
// through a canvas of its own; the hand-off is begun (begin_ahead) by the caller.
void hand_ahead(RenderBackend& backend, const Game::DrawnNext& draw);

}  // namespace korv::platform
