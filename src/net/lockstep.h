// Lockstep by input ownership, the device's side of it: the match consumes one input state
// per frame; at any frame one side owns it. The owner's device plays in real time and
// streams its frames (FrameBatcher); the other device plays them back as they arrive. Each
// keeps the whole match's input (InputLog) to catch up after a lost connection. Both digest their match log (LogDigest) so the server can tell they agree.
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

// The match's input as one side knows it: every frame from 0 on, whoever owned it, as
// batches (compacted: a run of batches without a handover is kept as one). The device keeps
// it to catch up and to send again what a lost connection swallowed; the server's log is
// the same thing, and rebatch() cuts either into messages.
class InputLog {
 public:
  // Takes the next batch. False, with `error` saying why, unless it starts where the log ends.
  bool append(const Frames& batch, std::string& error);
  // Frames 0 .. end() - 1 are in the log.
  std::uint32_t end() const { return end_; }
  // The input of a frame in the log.
  InputState at(std::uint32_t frame) const;
  // Ownership passed after this frame of the log.
  bool handover_after(std::uint32_t frame) const;
  // The side that owns frame end(), as the log's handovers say (frame 0 is the left side's).
  Side owner_at_end() const { return handovers_ % 2 == 0 ? Side::Left : Side::Right; }
  const std::vector<Frames>& batches() const { return batches_; }
  void clear() { *this = InputLog{}; }

 private:
  std::vector<Frames> batches_;
  std::uint32_t end_ = 0;
  std::uint32_t handovers_ = 0;
};

// Frames `from` .. to the log's end, as batches that each fit a message, cut after every
// handover (which the batch that ends there carries). `log` is batches in order from any
// frame up to `from` or before it.
std::vector<Frames> rebatch(const std::vector<Frames>& log, std::uint32_t from);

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
