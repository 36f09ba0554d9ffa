#include "net/lockstep.h"

namespace korv::net {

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
    InputState quiet = last_;
    quiet.new_frame();
    if (!same_input(state, quiet)) open_.changes.push_back({static_cast<std::uint16_t>(count_), state});
  }
  last_ = state;
  open_.count = static_cast<std::uint16_t>(++count_);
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
  if (!out.empty()) out.back().handover = handover;
  return out;
}

// --- FrameFeed ---

bool FrameFeed::take(const Frames& batch, std::string& error) {
  if (handover_) {
    error = "frames after a handover";
    return false;
  }
  if (batch.first != end_) {
    error = "frames from " + std::to_string(batch.first) + " where " + std::to_string(end_) + " was next";
    return false;
  }
  end_ = batch.last() + 1;
  if (batch.handover) {
    handover_ = true;
    handover_frame_ = batch.last();
  }
  batches_.push_back(batch);
  return true;
}

bool FrameFeed::input(std::uint32_t frame, InputState& out) {
  if (frame != next_ || frame >= end_) return false;
  while (!batches_.empty() && batches_.front().last() < frame) {
    batches_.pop_front();
    change_ = 0;
  }
  const Frames& b = batches_.front();
  const std::uint32_t offset = frame - b.first;
  last_.new_frame();
  if (change_ < b.changes.size() && b.changes[change_].offset == offset) last_ = b.changes[change_++].state;
  out = last_;
  ++next_;
  return true;
}

bool FrameFeed::handed_over(std::uint32_t& frame) const {
  if (handover_) frame = handover_frame_;
  return handover_;
}

void FrameFeed::restart_after(std::uint32_t frame) {
  batches_.clear();
  change_ = 0;
  next_ = end_ = frame + 1;
  handover_ = false;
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
