/*
 * Checks each message of the two devices against the match's state and answers with a verdict,
 * sending nothing itself. Accepted batches advance next_, and digests and ends may only name
 * frames below it. Digests wait in a queue per side until the other side reports the same frame,
 * and the match is Ended only once both sides have named the same last frame.
 */
#include "server/match.h"

namespace korv::server {

using net::Side;

Match::Verdict Match::frames(Side from, const net::Frames& batch, double now) {
  const int s = static_cast<int>(from);
  if (from != owner_) return refuse("frames out of turn: the other player has the turn");
  if (ended_[s]) return refuse("frames after the match's end");
  if (batch.first != next_)
    return refuse("frames from " + std::to_string(batch.first) + " where frame " + std::to_string(next_) + " was next");
  // At speed 1, ten seconds in, the clock stands at frame 600, so a batch may end at frame 1200
  // but not at 1201.
  const double clock = (now - started_) * 60.0 * speed_;
  if (static_cast<double>(batch.last()) > clock + kLeadFrames) return refuse("frames too far ahead of the match's clock");
  if (batch.last() >= kMaxMatchFrames) return refuse("a match longer than the server keeps");
  next_ = batch.last() + 1;
  if (batch.handover) owner_ = net::other(owner_);
  return Verdict::Ok;
}

Match::Verdict Match::digest(Side from, const net::Digest& d) {
  const int s = static_cast<int>(from), o = 1 - s;
  if (d.frame == 0 || d.frame % kDigestInterval != 0) return refuse("a digest off the digest interval");
  if (d.frame <= last_digest_[s]) return refuse("digests out of order");
  if (d.frame >= next_) return refuse("a digest of frames not sent yet");
  if (ended_[s] && d.frame > end_frame_) return refuse("a digest past the match's end");
  last_digest_[s] = d.frame;
  auto& theirs = digests_[o];
  while (!theirs.empty() && theirs.front().frame < d.frame) theirs.pop_front();  // never to be matched
  if (!theirs.empty() && theirs.front().frame == d.frame) {
    const std::uint64_t h = theirs.front().hash;
    theirs.pop_front();
    if (h != d.hash) {
      stop_frame_ = d.frame;
      return Verdict::OutOfStep;
    }
    agreed_ = {d.frame, h};
    return Verdict::Ok;
  }
  // With digests at least 60 frames apart, 600 waiting entries span some 36000 frames, ten minutes
  // at normal speed.
  if (digests_[s].size() >= kMaxPendingDigests) return refuse("too many digests the other device has not reached");
  digests_[s].push_back(d);
  return Verdict::Ok;
}

Match::Verdict Match::end(Side from, const net::End& e) {
  const int s = static_cast<int>(from);
  if (ended_[s]) return refuse("a second end of the match");
  if (e.frame >= next_) return refuse("an end at a frame not sent yet");
  // With next_ at 120 the owner's end must be 119; the other side may name an earlier frame.
  if (from == owner_ && e.frame + 1 != next_) return refuse("an end before the last frame sent");
  if (last_digest_[s] > e.frame) return refuse("an end before a digest already sent");
  // The second end must equal the first; otherwise the match stops at the earlier of the two.
  if (any_end() && e.frame != end_frame_) {
    stop_frame_ = std::min(e.frame, end_frame_);
    ended_[s] = true;
    return Verdict::Disputed;
  }
  ended_[s] = true;
  end_frame_ = e.frame;
  return ended_[0] && ended_[1] ? Verdict::Ended : Verdict::Ok;
}

}  // namespace korv::server
