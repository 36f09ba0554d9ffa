// Lockstep by input ownership: what the owner's device streams is what the other device
// plays, frame for frame; and the server's referee holds each device to its turn.
#include <gtest/gtest.h>

#include <algorithm>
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
  InputLog in;
  std::string error;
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
        ASSERT_TRUE(in.append(std::get<Frames>(d.message), error)) << error;
      }
    }
  }
  ASSERT_EQ(in.end(), frames.size());
  for (std::uint32_t f = 0; f < frames.size(); ++f) ASSERT_TRUE(same_input(in.at(f), frames[f])) << "frame " << f;
}

// Ownership passes back and forth; the log keeps where, refuses frames that do not follow
// on, and cut again from any frame (a rejoin's catch-up, or what a lost connection
// swallowed) it gives back the same frames in messages that fit, a handover closing each turn.
TEST(Lockstep, TheLogKeepsTurnsAndCutsAgainFromAnyFrame) {
  const std::vector<InputState> frames = person(3000);
  InputLog log;
  std::string error;
  FrameBatcher out;
  const std::uint32_t turns[] = {599, 1200, 1201, 2400};  // handovers after these frames
  for (std::uint32_t f = 0; f < frames.size(); ++f) {
    out.add(f, frames[f]);
    const bool handover = std::find(std::begin(turns), std::end(turns), f) != std::end(turns);
    if (handover || out.pending() >= 3 || f + 1 == frames.size()) {
      for (const Frames& b : out.flush(handover)) ASSERT_TRUE(log.append(b, error)) << error;
    }
  }
  EXPECT_EQ(log.owner_at_end(), Side::Left);  // four handovers
  EXPECT_TRUE(log.handover_after(1200));
  EXPECT_FALSE(log.handover_after(1199));
  EXPECT_FALSE(log.append(Frames{2999, 1, false, {{0, {}}}}, error));
  EXPECT_NE(error.find("where 3000 was next"), std::string::npos) << error;
  for (std::uint32_t from : {0u, 1u, 599u, 600u, 1201u, 2999u, 3000u}) {
    InputLog again;
    std::vector<Frames> cut = rebatch(log.batches(), from);
    ASSERT_EQ(cut.empty(), from == 3000u) << from;
    for (Frames& b : cut) {
      ASSERT_LE(b.count, kMaxBatchFrames);
      ASSERT_LE(encode(ClientMessage{b}).size(), kMaxMessageBytes);
      b.first -= from;  // read as a log of its own from frame 0
      ASSERT_TRUE(again.append(b, error)) << error;
    }
    ASSERT_EQ(again.end(), 3000 - from);
    for (std::uint32_t f = from; f < 3000; ++f) {
      ASSERT_TRUE(same_input(again.at(f - from), frames[f])) << from << ": frame " << f;
      ASSERT_EQ(again.handover_after(f - from), log.handover_after(f)) << from << ": frame " << f;
    }
  }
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
