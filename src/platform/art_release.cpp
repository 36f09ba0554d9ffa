#include "platform/art_release.h"

#include "art/heap.h"

namespace korv::platform {

void ArtRelease::after_draw() {
  shown_ = true;
  if (!game_ || game_->screen() == screen_) return;
  screen_ = game_->screen();
  if (held_) return;
  // The new screen was made and drawn within this frame's period: what it looked up stays.
  game_->assets().let_go_of_art_unused_since(period_);
  art::return_freed_memory();
}

bool ArtRelease::make_ahead(double ms_free) {
  if (!game_ || !shown_ || ahead_done_ || ms_free < kAheadMs) return false;
  ahead_done_ = !game_->assets().make_ahead();
  return !ahead_done_;
}

}  // namespace korv::platform
