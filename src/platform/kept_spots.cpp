#include "platform/kept_spots.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korv::platform {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// A few spots of at most an eighth of the screen each: what changes on its own in a frame
// left alone is small (an arrow, a flag); a big region is drawn from the kept picture of
// the whole screen, if from anything.
constexpr std::size_t kSpots = 4;
constexpr long kMostPixels = 800 * 480 / 8;
// Past this many changes in a frame no spot is made: a busy frame is no frame left alone.
constexpr std::size_t kChanges = 256;
// A spot must spare at least this many commands to be worth its copy.
constexpr std::size_t kSpared = 2;
constexpr long kSpotUnusedFrames = 120;

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const SDL_Rect& in, const SDL_Rect& out) {
  return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
}

}  // namespace

void KeptSpots::begin_compare() {
  changes_.clear();
  too_many_ = false;
  shift_ = kNone;
  for (Spot& s : spots_) s.first_change = kNone;
}

void KeptSpots::note_change(std::size_t command, const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  for (Spot& s : spots_)
    if (command < s.first_change && overlap(r, s.r)) s.first_change = command;
  if (changes_.size() < kChanges)
    changes_.push_back(Change{command, r});
  else
    too_many_ = true;
}

void KeptSpots::note_shift(std::size_t command) { shift_ = std::min(shift_, command); }

void KeptSpots::end_compare() {
  std::erase_if(spots_, [this](const Spot& s) { return s.commands > shift_ || s.first_change < s.commands; });
}

const KeptSpots::Spot* KeptSpots::covering(const SDL_Rect& r, std::size_t from, long frame) {
  Spot* best = nullptr;
  for (Spot& s : spots_)
    if (s.commands > from && inside(r, s.r) && (!best || s.commands > best->commands)) best = &s;
  if (best) best->used = frame;
  return best;
}

std::size_t KeptSpots::first_change_in(const SDL_Rect& r) const {
  if (too_many_) return 0;
  std::size_t first = kNone;
  for (const Change& c : changes_)
    if (c.command < first && overlap(c.r, r)) first = c.command;
  return first == kNone ? 0 : first;
}

bool KeptSpots::worth_keeping(const SDL_Rect& r, std::size_t from, std::size_t commands) const {
  if (!(commands >= from + kSpared && r.w > 0 && r.h > 0 && static_cast<long>(r.w) * r.h <= kMostPixels)) return false;
  return std::any_of(last_drawn_.begin(), last_drawn_.end(), [&](const SDL_Rect& d) { return inside(r, d); });
}

void KeptSpots::keep(const SDL_Rect& r, std::size_t commands, const std::uint8_t* pixels, int pitch, long frame) {
  auto same = std::find_if(spots_.begin(), spots_.end(),
                           [&](const Spot& s) { return s.r.x == r.x && s.r.y == r.y && s.r.w == r.w && s.r.h == r.h; });
  if (same == spots_.end()) {
    if (spots_.size() >= kSpots)
      spots_.erase(
          std::min_element(spots_.begin(), spots_.end(), [](const Spot& a, const Spot& b) { return a.used < b.used; }));
    same = spots_.emplace(spots_.end());
  }
  Spot& s = *same;
  s.r = r;
  s.commands = commands;
  s.used = frame;
  s.first_change = kNone;
  s.px.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
  for (int y = 0; y < r.h; ++y)
    std::memcpy(&s.px[static_cast<std::size_t>(y) * r.w], pixels + static_cast<long>(r.y + y) * pitch + r.x * 4,
                static_cast<std::size_t>(r.w) * 4);
}

void KeptSpots::end_frame(long frame) {
  std::erase_if(spots_, [frame](const Spot& s) { return frame - s.used > kSpotUnusedFrames; });
  last_drawn_.swap(drawn_);
  drawn_.clear();
}

}  // namespace korv::platform
