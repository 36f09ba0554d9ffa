// One online match as the server referees it: whose input the match is on, which frame
// comes next, the two devices' digests and where each says the match ended. It owns no
// connection; the lobby acts on its answers (relay, stop, close, finish).
//
// The rules, in the order they are checked:
//   frames  only from the side that owns the input, starting right after the last frame
//           kept, no further ahead of the match's clock than a device can be, and none
//           after that side's End. A batch marked as a handover passes ownership to the
//           other side from the frame after the batch.
//   digest  every digest_interval frames, rising, for a frame the log already holds. The
//           first pair of differing digests for one frame stops the match there.
//   end     a frame the log holds; the owner's must be its last frame sent. Two ends that
//           differ stop the match.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "net/protocol.h"

namespace korv::server {

// Limits of a match, in frames at 60 a second of real time.
inline constexpr std::uint32_t kLeadFrames = 600;  // a device may be this far ahead of the clock
inline constexpr std::uint32_t kMaxMatchFrames = 60u * 60 * 60 * 6;  // six hours
inline constexpr std::size_t kMaxPendingDigests = 600;  // unanswered digests of one side
inline constexpr std::uint16_t kDigestInterval = 60;

class Match {
 public:
  enum class Verdict {
    Ok,        // taken (for frames: store it, then relay it)
    Refused,   // out of turn: close the sender with `why()`
    OutOfStep, // digests differ: stop the match at `stop_frame()`
    Disputed,  // the two ends differ: stop the match
    Ended,     // both ends are in: the match is over; replay it to `end_frame()`
  };

  // `started` in seconds of the clock `now` is given in; `speed`: how many times real time
  // the match may run.
  Match(double started, double speed) : started_(started), speed_(speed) {}

  // A match taken up again (the server restarted): frames 0 .. next - 1 are in the log and
  // `owner` has the input now. Its digests and ends follow, in the order they came.
  void resume_at(std::uint32_t next, net::Side owner) {
    next_ = next;
    owner_ = owner;
  }

  Verdict frames(net::Side from, const net::Frames& batch, double now);
  Verdict digest(net::Side from, const net::Digest& d);
  Verdict end(net::Side from, const net::End& e);

  const std::string& why() const { return why_; }
  net::Side owner() const { return owner_; }
  std::uint32_t next_frame() const { return next_; }      // frames 0 .. next - 1 are in the log
  std::uint32_t stop_frame() const { return stop_frame_; }
  bool ended(net::Side s) const { return ended_[static_cast<int>(s)]; }
  bool any_end() const { return ended_[0] || ended_[1]; }
  std::uint32_t end_frame() const { return end_frame_; }
  // The last frame both devices gave the same digest for, and that digest (frame 0: none).
  std::pair<std::uint32_t, std::uint64_t> agreed() const { return agreed_; }
  std::uint32_t last_digest(net::Side s) const { return last_digest_[static_cast<int>(s)]; }
  double started() const { return started_; }

 private:
  Verdict refuse(std::string why) {
    why_ = std::move(why);
    return Verdict::Refused;
  }

  double started_, speed_;
  net::Side owner_ = net::Side::Left;
  std::uint32_t next_ = 0;
  bool ended_[2] = {false, false};
  std::uint32_t end_frame_ = 0;
  std::deque<net::Digest> digests_[2];  // unanswered, rising
  std::uint32_t last_digest_[2] = {0, 0};
  std::pair<std::uint32_t, std::uint64_t> agreed_{0, 0};
  std::uint32_t stop_frame_ = 0;
  std::string why_;
};

}  // namespace korv::server
