// Lockstep by input ownership, the device's side of it: the match consumes one input state
// per frame; at any frame one side owns it. The owner's device plays in real time and
// streams its frames (FrameBatcher); the other device plays them back as they arrive
// (FrameFeed). Both digest their match log (LogDigest) so the server can tell they agree.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace korv::net {

// Two input states the match cannot tell apart (positions compared bit for bit, so a
// change of the sign of a zero is kept).
bool same_input(const InputState& a, const InputState& b);

// The owner's side: the frames the match consumed, as Frames messages.
class FrameBatcher {
 public:
  // Frame `frame` consumed `state`; frames come in order, one after the other.
  void add(std::uint32_t frame, const InputState& state);
  std::uint32_t pending() const { return count_ + static_cast<std::uint32_t>(full_.size()) * kMaxBatchFrames; }
  // Everything added since the last flush, as batches that each fit a message; the last one
  // carries `handover` (ownership passes after its last frame). Empty when nothing is pending.
  std::vector<Frames> flush(bool handover);

 private:
  void close_batch();
  std::vector<Frames> full_;  // batches closed because they reached a limit
  Frames open_;
  std::uint32_t count_ = 0;  // frames in open_
  InputState last_;
};

// The other side's frames, read in order as the match plays them.
class FrameFeed {
 public:
  explicit FrameFeed(std::uint32_t next = 0) : next_(next), end_(next) {}
  // Takes the next batch. False, with `error` saying why, unless it starts right after the
  // frames taken so far and no handover came before it.
  bool take(const Frames& batch, std::string& error);
  // The input of `frame` (the next one to read), once it has arrived.
  bool input(std::uint32_t frame, InputState& out);
  // Frames that have arrived, up to but not including this one.
  std::uint32_t end() const { return end_; }
  std::uint32_t next() const { return next_; }
  // The frame after which the other side handed over, once that batch has arrived.
  bool handed_over(std::uint32_t& frame) const;
  // A new owner's stream starts after frame `frame` (this device handed over there).
  void restart_after(std::uint32_t frame);

 private:
  std::deque<Frames> batches_;
  std::size_t change_ = 0;  // the next change to apply in the front batch
  std::uint32_t next_;      // the next frame to read
  std::uint32_t end_;
  bool handover_ = false;
  std::uint32_t handover_frame_ = 0;
  InputState last_;
};

// The digest of the match log through a frame: FNV-1a over every log line, each with its
// line break, in order. The same on every machine.
class LogDigest {
 public:
  void line(const std::string& l);
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace korv::net
