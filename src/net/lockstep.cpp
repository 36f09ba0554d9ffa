/*
 * Turns a per-frame stream of input states into compact batches and back. FrameBatcher stores a
 * frame only when its input departs from the previous state after new_frame(), and frame_of()
 * rebuilds the frames between by the same rule. InputLog joins batches into one gap-free record
 * from frame 0, and rebatch() runs a log through a new FrameBatcher to cut it to message size
 * again. LogDigest stands apart and hashes log lines.
 */
#include "net/lockstep.h"

#include <algorithm>

namespace korv::net {

// Has to cover each field put_input() sends: a difference missed here would be left out of the
// batch, and playback would run on other input.
bool same_input(const InputState& a, const InputState& b) {
  return double_bits(a.x) == double_bits(b.x) &&
         double_bits(a.y) == double_bits(b.y) && a.pressed == b.pressed &&
         a.held == b.held && a.released == b.released && a.down == b.down && a.key_pressed == b.key_pressed &&
         a.key_released == b.key_released && a.any_key == b.any_key && a.typed == b.typed &&
         a.backspaces == b.backspaces && a.pad == b.pad && a.pad_pressed == b.pad_pressed &&
         a.pad_released == b.pad_released && a.stick_x == b.stick_x && a.stick_y == b.stick_y;
}

// --- FrameBatcher ---

void FrameBatcher::add(std::uint32_t frame, const InputState& state) {
  if (count_ == 0) {
    open_ = Frames{};
    open_.first = frame;
    open_.changes.push_back({0, state});
  } else {
    // This is what playback assumes for a frame without a change, so only a departure from it is
    // stored.
    InputState quiet = last_;
    quiet.new_frame();
    if (!same_input(state, quiet)) open_.changes.push_back({static_cast<std::uint16_t>(count_), state});
  }
  last_ = state;
  open_.count = static_cast<std::uint16_t>(++count_);
  // Closing sets count_ to 0, so the next frame opens a batch with its full state even when
  // nothing changed.
  if (count_ == static_cast<std::uint32_t>(kMaxBatchFrames) || open_.changes.size() == kMaxBatchChanges) close_batch();
}

void FrameBatcher::close_batch() {
  full_.push_back(std::move(open_));
  open_ = Frames{};
  count_ = 0;
}

std::vector<Frames> FrameBatcher::flush(bool handover) {
  if (count_ > 0) close_batch();
  std::vector<Frames> out = std::move(full_);
  full_.clear();
  // The last batch may be one that add() already closed, so the flag is set here and not in
  // close_batch().
  if (!out.empty()) out.back().handover = handover;
  return out;
}

// --- InputLog ---

namespace {

// The input of frame `frame` of batch `b` (which holds it): its own change, or the last
// change before it with the edges of the frames between cleared.
InputState frame_of(const Frames& b, std::uint32_t frame) {
  const std::uint32_t offset = frame - b.first;
  // Finds the first change past the offset, so the one before it applies: with changes at 0, 5 and
  // 9, offset 7 finds 9 and steps back to 5.
  auto it = std::upper_bound(b.changes.begin(), b.changes.end(), offset,
                             [](std::uint32_t o, const InputChange& c) { return o < c.offset; });
  InputState s = std::prev(it)->state;  // a batch's first change is at offset 0
  if (std::prev(it)->offset != offset) s.new_frame();
  return s;
}

// The batch of `log` that holds `frame`, or end.
std::vector<Frames>::const_iterator holding(const std::vector<Frames>& log, std::uint32_t frame) {
  auto it = std::lower_bound(log.begin(), log.end(), frame, [](const Frames& b, std::uint32_t f) { return b.last() < f; });
  return it != log.end() && it->first <= frame ? it : log.end();
}

}  // namespace

bool InputLog::append(const Frames& batch, std::string& error) {
  if (batch.first != end_) {
    error = "frames from " + std::to_string(batch.first) + " where " + std::to_string(end_) + " was next";
    return false;
  }
  if (batch.changes.empty() || batch.changes.front().offset != 0) {
    error = "a batch without its first frame";
    return false;
  }
  end_ = batch.last() + 1;
  if (batch.handover) ++handovers_;
  // A batch that follows on without a handover joins the one before while both fit.
  if (!batches_.empty()) {
    Frames& last = batches_.back();
    const std::uint32_t count = last.count + batch.count;
    // Count and offsets are 16-bit, hence the 0xffff limits; a joined batch may still exceed
    // kMaxBatchFrames. Nothing joins a batch that ends in a handover, so the flag stays on a last
    // frame, where handover_after() looks for it.
    if (!last.handover && count <= 0xffff && last.changes.size() + batch.changes.size() <= 0xffff) {
      InputState quiet = frame_of(last, last.last());
      quiet.new_frame();
      std::size_t i = 0;
      if (same_input(batch.changes[0].state, quiet)) i = 1;  // its first frame changes nothing
      // Offsets shift by the old count, so last.count is updated only after the loop: offset 3 of
      // a batch joined to 100 frames becomes 103.
      for (; i < batch.changes.size(); ++i)
        last.changes.push_back({static_cast<std::uint16_t>(last.count + batch.changes[i].offset), batch.changes[i].state});
      last.count = static_cast<std::uint16_t>(count);
      last.handover = batch.handover;
      return true;
    }
  }
  batches_.push_back(batch);
  return true;
}

InputState InputLog::at(std::uint32_t frame) const {
  auto it = holding(batches_, frame);
  return it == batches_.end() ? InputState{} : frame_of(*it, frame);
}

bool InputLog::handover_after(std::uint32_t frame) const {
  auto it = holding(batches_, frame);
  return it != batches_.end() && it->handover && it->last() == frame;
}

std::vector<Frames> rebatch(const std::vector<Frames>& log, std::uint32_t from) {
  FrameBatcher out;
  std::vector<Frames> batches;
  for (auto b = holding(log, from); b != log.end(); ++b) {
    const std::uint32_t start = std::max(from, b->first);
    InputState s = frame_of(*b, start);
    auto change = std::upper_bound(b->changes.begin(), b->changes.end(), start - b->first,
                                   [](std::uint32_t o, const InputChange& c) { return o < c.offset; });
    for (std::uint32_t f = start;; ++f) {
      out.add(f, s);
      // Tested before f rises, so a batch that ends at frame 0xffffffff still ends the loop.
      if (f == b->last()) break;
      s.new_frame();
      // Looks one frame ahead: in a batch from frame 100 with a change at offset 4, f = 103 gives
      // 103 + 1 - 100 = 4, and that state becomes frame 104's.
      if (change != b->changes.end() && change->offset == f + 1 - b->first) s = (change++)->state;
    }
    if (b->handover)
      for (Frames& f : out.flush(true)) batches.push_back(std::move(f));
  }
  for (Frames& f : out.flush(false)) batches.push_back(std::move(f));
  return batches;
}

// --- LogDigest ---

void LogDigest::line(const std::string& l) {
  for (unsigned char c : l) {
    hash_ ^= c;
    hash_ *= 1099511628211ull;
  }
  hash_ ^= '\n';
  hash_ *= 1099511628211ull;
}

}  // namespace korv::net
