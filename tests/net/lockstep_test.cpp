// Lockstep by input ownership: what the owner's device streams is what the other device
// plays, frame for frame; and the server's referee holds each device to its turn.
#include <gtest/gtest.h>

#include <random>

#include "net/lockstep.h"
#include "server/match.h"

namespace korv::net {
namespace {

// A person's input over many frames: long quiet stretches, held touches that move, taps,
// keys, typing, and a zero that changes its sign.
std::vector<InputState> person(int frames) {
  std::mt19937 rng(5);
  std::vector<InputState> out;
  InputState s;
  for (int f = 0; f < frames; ++f) {
    s.new_frame();
    switch (rng() % 12) {
      case 0: s.pressed = s.held = true; s.x = rng() % 800; s.y = rng() % 480; break;
      case 1: if (s.held) { s.held = false; s.released = true; } break;
      case 2: if (s.held) s.x += 0.25; break;
      case 3: s.key_pressed[rng() % kKeyCount] = true; break;
      case 4: s.typed = "ß"; break;
      case 5: s.y = f % 2 ? 0.0 : -0.0; break;
      default: break;  // nothing changes
    }
    out.push_back(s);
  }
  return out;
}

// The owner streams in batches of uneven size, some past a batch's limits; the other side
// reads back every frame exactly, across the messages.
TEST(Lockstep, TheOtherDevicePlaysExactlyWhatTheOwnerPlayed) {
  const std::vector<InputState> frames = person(5000);
  FrameBatcher out;
  FrameFeed in;
  std::string error;
  std::uint32_t read = 0;
  std::mt19937 rng(7);
  for (std::uint32_t f = 0; f < frames.size(); ++f) {
    out.add(f, frames[f]);
    // Mostly 3 frames a batch; now and then the device stalls and a long run goes at once.
    if (out.pending() >= (rng() % 50 == 0 ? 1500u : 3u) || f + 1 == frames.size()) {
      for (const Frames& b : out.flush(false)) {
        ASSERT_LE(b.count, kMaxBatchFrames);
        // Through the wire and back, as the server relays it.
        DecodedClient d = decode_client(encode(ClientMessage{b}));
        ASSERT_TRUE(d.ok()) << d.error;
        ASSERT_TRUE(in.take(std::get<Frames>(d.message), error)) << error;
      }
      InputState s;
      while (in.input(read, s)) {
        ASSERT_TRUE(same_input(s, frames[read])) << "frame " << read;
        ++read;
      }
    }
  }
  EXPECT_EQ(read, frames.size());
}

// Ownership passes back and forth; each device's feed takes the other's stream after each
// handover, and frames that do not follow on are refused.
TEST(Lockstep, HandoversPassTheStreamAndGapsAreRefused) {
  FrameBatcher left;
  FrameFeed right_feed;
  for (std::uint32_t f = 0; f < 10; ++f) left.add(f, InputState{});
  std::vector<Frames> batches = left.flush(true);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_TRUE(batches[0].handover);
  std::string error;
  ASSERT_TRUE(right_feed.take(batches[0], error));
  std::uint32_t at = 0;
  EXPECT_TRUE(right_feed.handed_over(at));
  EXPECT_EQ(at, 9u);
  // Nothing may follow a handover on the same stream.
  Frames more{10, 1, false, {{0, {}}}};
  EXPECT_FALSE(right_feed.take(more, error));
  // The left device now reads the right one's stream from frame 10 on.
  FrameFeed left_feed;
  left_feed.restart_after(9);
  Frames gap{11, 1, false, {{0, {}}}};
  EXPECT_FALSE(left_feed.take(gap, error));
  EXPECT_NE(error.find("where 10 was next"), std::string::npos) << error;
  EXPECT_TRUE(left_feed.take(more, error)) << error;
}

using server::Match;

Frames batch(std::uint32_t first, std::uint16_t count, bool handover = false) {
  return Frames{first, count, handover, {{0, {}}}};
}

// The referee's rules, case by case: frames only from the owner, in order, not ahead of
// the match's clock; digests on the interval, of frames sent; two differing digests stop
// the match; ends must agree.
TEST(Referee, HoldsEachDeviceToItsTurn) {
  const Side L = Side::Left, R = Side::Right;
  Match m(100.0, 1.0);
  EXPECT_EQ(m.frames(R, batch(0, 3), 100.1), Match::Verdict::Refused) << "the right side does not own frame 0";
  EXPECT_EQ(m.frames(L, batch(0, 60), 100.5), Match::Verdict::Ok);
  EXPECT_EQ(m.frames(L, batch(61, 3), 100.5), Match::Verdict::Refused) << "a gap";
  EXPECT_EQ(m.frames(L, batch(30, 3), 100.5), Match::Verdict::Refused) << "frames again";
  EXPECT_EQ(m.frames(L, batch(60, kMaxBatchFrames), 100.5), Match::Verdict::Refused) << "far ahead of the clock";
  EXPECT_NE(m.why().find("ahead"), std::string::npos);
  EXPECT_EQ(m.frames(L, batch(60, 60, true), 101.5), Match::Verdict::Ok);
  EXPECT_EQ(m.owner(), R);
  EXPECT_EQ(m.frames(L, batch(120, 3), 102), Match::Verdict::Refused) << "the turn has passed";
  EXPECT_EQ(m.frames(R, batch(120, 60), 102.5), Match::Verdict::Ok);

  EXPECT_EQ(m.digest(L, Digest{61, 1}), Match::Verdict::Refused) << "off the interval";
  EXPECT_EQ(m.digest(L, Digest{240, 1}), Match::Verdict::Refused) << "frames not sent yet";
  EXPECT_EQ(m.digest(L, Digest{60, 5}), Match::Verdict::Ok);
  EXPECT_EQ(m.digest(L, Digest{60, 5}), Match::Verdict::Refused) << "not rising";
  EXPECT_EQ(m.digest(R, Digest{60, 5}), Match::Verdict::Ok);
  EXPECT_EQ(m.agreed().first, 60u);
  EXPECT_EQ(m.agreed().second, 5u);
  EXPECT_EQ(m.digest(R, Digest{120, 8}), Match::Verdict::Ok);
  EXPECT_EQ(m.digest(L, Digest{120, 9}), Match::Verdict::OutOfStep);
  EXPECT_EQ(m.stop_frame(), 120u);
}

TEST(Referee, EndsMustAgree) {
  const Side L = Side::Left, R = Side::Right;
  Match m(0.0, 1.0);
  ASSERT_EQ(m.frames(L, batch(0, 100), 10), Match::Verdict::Ok);
  EXPECT_EQ(m.end(L, End{50}), Match::Verdict::Refused) << "the owner ends before its last frame";
  EXPECT_EQ(m.end(R, End{100}), Match::Verdict::Refused) << "a frame not sent";
  EXPECT_EQ(m.end(R, End{99}), Match::Verdict::Ok);
  EXPECT_EQ(m.end(R, End{99}), Match::Verdict::Refused) << "a second end";
  EXPECT_EQ(m.end(L, End{99}), Match::Verdict::Ended);
  EXPECT_EQ(m.end_frame(), 99u);

  Match d(0.0, 1.0);
  ASSERT_EQ(d.frames(L, batch(0, 100), 10), Match::Verdict::Ok);
  EXPECT_EQ(d.end(R, End{80}), Match::Verdict::Ok);
  EXPECT_EQ(d.end(L, End{99}), Match::Verdict::Disputed);
  EXPECT_EQ(d.frames(L, batch(100, 3), 10), Match::Verdict::Refused) << "frames after the end";
}

}  // namespace
}  // namespace korv::net
