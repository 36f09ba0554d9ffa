// The protocol's messages: every field survives the trip, and the decoders refuse what the
// protocol does not allow, saying why, whatever bytes they are given.
#include <gtest/gtest.h>

#include <random>

#include "net/protocol.h"

namespace korv::net {
namespace {

// Gives nearly every field a value other than its default, and picks values that a lossy encoding
// would spoil. 0.1 + 0.2 is not the same double as 0.3, so a position sent rounded comes back
// different, and -0.0 differs from 0.0 only in its sign bit.
InputState busy_input() {
  InputState s;
  s.x = 0.1 + 0.2;
  s.y = -0.0;
  s.pressed = s.held = true;
  // A different key in each of the three key fields, so that two fields swapped on the way would
  // show.
  s.down[static_cast<int>(Key::Left)] = true;
  s.key_pressed[static_cast<int>(Key::Shift)] = true;
  s.key_released[static_cast<int>(Key::Escape)] = true;
  s.any_key = true;
  s.typed = "é€";
  s.backspaces = 2;
  s.pad[static_cast<int>(Pad::A)] = s.pad_pressed[static_cast<int>(Pad::A)] = true;
  s.pad_released[static_cast<int>(Pad::Right)] = true;
  // The lowest value 16 signed bits can hold; read back as unsigned it would become 32768.
  s.stick_x = -32768;
  s.stick_y = 12345;
  return s;
}

// No two neighbouring bytes are equal, so a secret read one byte off or in another order does not
// compare equal.
Secret sample_secret() {
  Secret s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(0xa0 + i);
  return s;
}

// Frames 1200 to 1229, written as changes only: the default state holds from offset 0, the busy
// one from 7, and the default again from 29, the last offset that 30 frames allow. The refusal
// cases each spoil one part of this batch, and the tests count on the busy state being changes[1].
Frames sample_frames() {
  Frames f;
  f.first = 1200;
  f.count = 30;
  f.handover = true;
  f.changes = {{0, InputState{}}, {7, busy_input()}, {29, InputState{}}};
  return f;
}

// One valid message of each kind, used by the trip, truncation and mutation tests alike. Values
// sit at the edges where they can: wind 1 and colour 4 are taken while 2 and 5 are refused, and
// the match number in Rejoin has its top and bottom bits set, so losing either half of it shows.
std::vector<ClientMessage> client_samples() {
  return {Hello{1, 7, "Zoë K"}, CreateRoom{15, 1, 4}, JoinRoom{"K7MPX", 2}, sample_frames(),
          Digest{600, 0x0123456789abcdefull}, End{29999}, Leave{}, Ping{42},
          Rejoin{0x8000000000000001ull, sample_secret(), 77, 3, 36000}};
}

// The server's side of the same idea: a match number with all 64 bits set, a negative sum of
// money, and names that mix alphabets, whose length in bytes is not their length in characters.
std::vector<ServerMessage> server_samples() {
  return {Welcome{1, 7},
          RoomCreated{"Z2345"},
          Start{~0ull, Side::Right, 30, 1, 60, {"Ann", 0}, {"Бob", 4}},
          sample_frames(),
          Result{Outcome::Forfeit, 2, 31000, 3, 1, 2, 4100, -25},
          Stopped{StopReason::OutOfStep, 600, "the match went out of step at frame 600"},
          Pong{7},
          Error{ErrorCode::TooManyTries, "too many wrong room codes"},
          PeerLeft{"Ann left the match"},
          Seat{12, sample_secret()},
          Resume{36000, 35940, true},
          PeerAway{Side::Left, 300, "Ann"},
          PeerBack{Side::Right, "Бob"}};
}

// Every message comes back as it went, byte for byte once encoded again.
TEST(Protocol, EveryMessageSurvivesTheTrip) {
  // Comparing encoded bytes needs no equality for each message type. A field that encoder and
  // decoder both left out would still give equal bytes, which is why single fields are read back
  // further down.
  for (const ClientMessage& m : client_samples()) {
    const std::string bytes = encode(m);
    DecodedClient d = decode_client(bytes);
    ASSERT_TRUE(d.ok()) << d.error << " for type " << int(bytes[0]);
    EXPECT_EQ(d.message.index(), m.index());
    EXPECT_EQ(encode(d.message), bytes);
  }
  for (const ServerMessage& m : server_samples()) {
    const std::string bytes = encode(m);
    DecodedServer d = decode_server(bytes);
    ASSERT_TRUE(d.ok()) << d.error << " for type " << int(bytes[0]);
    EXPECT_EQ(encode(d.message), bytes);
  }
  // The input state keeps every bit: the sign of a zero, a position that is no short decimal.
  const Frames back = std::get<Frames>(decode_client(encode(ClientMessage{sample_frames()})).message);
  // -0.0 == 0.0 is true, so only the sign bit can tell whether the sign was kept.
  EXPECT_TRUE(std::signbit(back.changes[1].state.y));
  EXPECT_EQ(back.changes[1].state.x, 0.1 + 0.2);
  EXPECT_EQ(back.changes[1].state.typed, "é€");
  EXPECT_EQ(back.changes[1].state.pad, busy_input().pad);
  EXPECT_EQ(back.changes[1].state.pad_released, busy_input().pad_released);
  EXPECT_EQ(back.changes[1].state.stick_x, -32768);
  EXPECT_EQ(back.changes[1].state.stick_y, 12345);
  EXPECT_TRUE(back.handover);
}

// Messages a device could send that break a rule, each with the reason that must be given.
TEST(Protocol, RefusesWhatBreaksTheRules) {
  // Spoils one thing in a batch that is otherwise valid, so the refusal can have only that cause.
  // This relies on encode writing broken values as they are. Setting changes[2] to offset 7 gives
  // 0, 7, 7: offsets must rise, not just never fall. Offset 30 is one past a batch of 30.
  auto with = [](auto change) {
    Frames f = sample_frames();
    change(f);
    return encode(ClientMessage{f});
  };
  // The reason is a piece of text the error must contain, so a message refused on other grounds
  // than the one meant fails the test as well.
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty"},
      {"unknown type", std::string(1, '\x63'), "unknown message type"},
      {"too big", std::string(1, '\x08') + std::string(kMaxMessageBytes, 'x'), "size limit"},
      {"bytes after the end", encode(ClientMessage{Ping{1}}) + "x", "after the message"},
      {"name with a line break", encode(ClientMessage{Hello{1, 1, "Ann\nroom X"}}), "name"},
      {"empty name", encode(ClientMessage{Hello{1, 1, ""}}), "name"},
      {"name of 17 characters", encode(ClientMessage{Hello{1, 1, "abcdefghijklmnopq"}}), "name"},
      {"name with a leading space", encode(ClientMessage{Hello{1, 1, " Ann"}}), "name"},
      {"name not UTF-8", encode(ClientMessage{Hello{1, 1, "A\xc3"}}), "name"},
      {"overlong UTF-8 slash", encode(ClientMessage{Hello{1, 1, "A\xc0\xaf"}}), "name"},
      {"UTF-16 surrogate", encode(ClientMessage{Hello{1, 1, "A\xed\xa0\x80"}}), "name"},
      {"code with O", encode(ClientMessage{JoinRoom{"K7MPO", 0}}), "room code"},
      {"code too short", encode(ClientMessage{JoinRoom{"K7MP", 0}}), "room code"},
      {"lower-case code", encode(ClientMessage{JoinRoom{"k7mpx", 0}}), "room code"},
      {"4 rounds", encode(ClientMessage{CreateRoom{4, 0, 0}}), "rounds"},
      {"wind 2", encode(ClientMessage{CreateRoom{3, 2, 0}}), "wind"},
      {"colour 5", encode(ClientMessage{CreateRoom{3, 0, 5}}), "colour"},
      {"no frames", with([](Frames& f) { f.count = 0; }), "frame count"},
      {"too many frames", with([](Frames& f) { f.count = kMaxBatchFrames + 1; }), "frame count"},
      {"no first change", with([](Frames& f) { f.changes[0].offset = 1; }), "out of order"},
      {"changes out of order", with([](Frames& f) { f.changes[2].offset = 7; }), "out of order"},
      {"a change past the batch", with([](Frames& f) { f.changes[2].offset = 30; }), "out of order"},
      {"frames past the last", with([](Frames& f) { f.first = 0xffffffffu; }), "past the last"},
      {"NaN position", with([](Frames& f) { f.changes[1].state.x = std::nan(""); }), "input state"},
      {"far position", with([](Frames& f) { f.changes[1].state.y = 1e9; }), "input state"},
      {"control typed", with([](Frames& f) { f.changes[1].state.typed = "\x1b[2J"; }), "input state"},
      {"too many backspaces", with([](Frames& f) { f.changes[1].state.backspaces = 17; }), "backspaces"},
      {"rejoin of no match", encode(ClientMessage{Rejoin{0, sample_secret(), 1, 1, 0}}), "match"},
      {"rejoin with a short secret", encode(ClientMessage{Rejoin{5, sample_secret(), 1, 1, 0}}).substr(0, 30),
       "secret"},
  };
  for (const Case& c : cases) {
    DecodedClient d = decode_client(c.bytes);
    EXPECT_FALSE(d.ok()) << c.what;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.what << ": " << d.error;
  }
  // A key that does not exist; more changes than frames.
  std::string keys = encode(ClientMessage{sample_frames()});
  // The sum is 30, the bytes that come before this one, starting with the type, the four of first
  // and the two of count. It has to follow any change to the layout, or the damage lands in
  // another field.
  keys[1 + 4 + 2 + 1 + 2 + 2 + 8 + 8 + 1 + 1] = '\x7f';  // the first change's keys held, high byte
  EXPECT_FALSE(decode_client(keys).ok());
  Frames crowded = sample_frames();
  // Two changes in two frames is still allowed; the count is lowered only in the encoded bytes.
  crowded.count = 2;
  crowded.changes = {{0, {}}, {1, {}}};
  std::string bytes = encode(ClientMessage{crowded});
  // The count takes bytes 5 and 6, low byte first. With a count of 1 the second change's offset of
  // 1 is also past the batch, yet the error must name the number of changes, so that check has to
  // come first.
  bytes[1 + 4] = 1;  // count 1, two changes
  bytes[1 + 4 + 1] = 0;
  EXPECT_NE(decode_client(bytes).error.find("more changes"), std::string::npos);
}

// Every cut of a message short of its end is refused, never read past.
TEST(Protocol, RefusesEveryTruncation) {
  for (const ClientMessage& m : client_samples()) {
    const std::string bytes = encode(m);
    // Starts at 1 because the empty message has its own case above. For this to hold, a text at
    // the end of a message must carry its length: one that simply ran to the last byte would still
    // be read when cut short.
    for (std::size_t n = 1; n < bytes.size(); ++n) EXPECT_FALSE(decode_client(bytes.substr(0, n)).ok()) << n;
  }
  for (const ServerMessage& m : server_samples()) {
    const std::string bytes = encode(m);
    for (std::size_t n = 1; n < bytes.size(); ++n) EXPECT_FALSE(decode_server(bytes.substr(0, n)).ok()) << n;
  }
}

// Random damage to valid messages: the decoder never fails to answer, and whatever it takes
// is a message the encoder writes the same way (nothing half-read slips through).
TEST(Protocol, MutatedMessagesAreTakenWholeOrRefused) {
  // A fixed seed, so a failure comes back the same on the next run.
  std::mt19937 rng(19);
  std::vector<std::string> seeds;
  for (const ClientMessage& m : client_samples()) seeds.push_back(encode(m));
  for (const ServerMessage& m : server_samples()) seeds.push_back(encode(m));
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string b = seeds[rng() % seeds.size()];
    // One to four changes pile up on the same copy.
    for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
      switch (rng() % 4) {
        case 0: b[rng() % b.size()] = static_cast<char>(rng()); break;
        // The + 1 lets a byte also go in after the last one.
        case 1: b.insert(b.begin() + static_cast<long>(rng() % (b.size() + 1)), static_cast<char>(rng())); break;
        // The last byte is never erased: with an empty string, rng() % b.size() in a later round
        // would divide by zero.
        case 2: if (b.size() > 1) b.erase(b.begin() + static_cast<long>(rng() % b.size())); break;
        case 3: b[rng() % b.size()] ^= static_cast<char>(1u << (rng() % 8)); break;
      }
    }
    // Both decoders get every damaged message, whichever side it was made for, so each also meets
    // the other side's types.
    if (DecodedClient d = decode_client(b); d.ok()) {
      ++taken;
      // Each message has one valid spelling. If a flag byte of 2 were taken as true and written
      // back as 1, this would fail.
      EXPECT_EQ(encode(d.message), b);
    }
    if (DecodedServer d = decode_server(b); d.ok()) {
      EXPECT_EQ(encode(d.message), b);
    }
  }
  // Without this, a decoder that refused everything would pass. Only messages the client decoder
  // took are counted.
  EXPECT_GT(taken, 0);  // the mutations reach valid messages too, so both paths were tried
}

}  // namespace
}  // namespace korv::net
