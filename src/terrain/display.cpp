/*
 * Posters claim and release crater slots through a slot number: ground_hit stores it, ground_reset
 * reads it back.
 */
#include "terrain/display.h"

#include "runtime/game.h"

namespace korv {

void ground_hit(Instance& self, CraterPoster& poster) {
  display* board = self.game().first<display>();
  if (!board) return;
  for (int i = 1; i <= display::kSlots; ++i) {
    CraterSlot& s = board->slot[static_cast<std::size_t>(i)];
    if (s.active) continue;
    s = CraterSlot{1, self.x, self.y, poster.r, poster.f};
    poster.bullet = i;
    return;
  }
}

void ground_reset(Instance& self, const CraterPoster& poster) {
  if (poster.bullet < 1 || poster.bullet > display::kSlots) return;
  display* board = self.game().first<display>();
  if (!board) return;
  board->slot[static_cast<std::size_t>(poster.bullet)] = CraterSlot{};
}

void haritaa::on_create() {
  visible = false;
  r = 40;
  f = 9;
  bullet = 0;
  // The marker is both instance and poster, so it is passed twice. r and f come first because
  // ground_hit copies them into the slot.
  ground_hit(*this, *this);
  alarm[0] = 10;
}

void haritaa::on_alarm(int) {
  ground_reset(*this, *this);
  destroy();
}

}  // namespace korv
