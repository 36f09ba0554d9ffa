/*
 * Translates protocol messages between their structs and the bytes on the wire, and holds the
 * checks on their fields. encode() picks an overload by message type and appends the fields
 * through a Writer, without checking them. decode_client() and decode_server() refuse empty or
 * oversized input, choose a case by the first byte and pull the fields through a Reader, whose
 * first error sticks, so later reads do nothing and one look at the end settles the result. Each
 * write order has to match its read order, since no field is tagged on the wire.
 */
#include "net/protocol.h"

#include <cmath>

namespace korv::net {

namespace {

// These numbers are the first byte of each message, so changing one breaks the exchange with a
// peer built before the change. kFrames is the one type both decoders accept.
enum Type : std::uint8_t {
  kHello = 1, kCreateRoom = 2, kJoinRoom = 3, kFrames = 4, kDigest = 5, kEnd = 6, kLeave = 7, kPing = 8,
  kRejoin = 9,
  kWelcome = 64, kRoomCreated = 65, kStart = 66, kResult = 67, kStopped = 68, kPong = 69, kError = 70,
  kPeerLeft = 71, kSeat = 72, kResume = 73, kPeerAway = 74, kPeerBack = 75,
};

// A mask with one bit per key, which doubles as the largest value allowed: 3 keys would give (1 <<
// 3) - 1 = 7, and a value with a higher bit set is refused as out of range. The wire field is 16
// bits wide, so more than 16 keys would not fit.
constexpr unsigned kAllKeys = (1u << kKeyCount) - 1;
constexpr unsigned kAllPad = (1u << kPadCount) - 1;

// Builds one message in a string, type byte first. Each field call returns the Writer so that
// calls chain in wire order, and take() moves the string out, so it comes last.
class Writer {
 public:
  explicit Writer(Type t) { out_.push_back(static_cast<char>(t)); }
  // Keeps the low 8 bits only. u16() relies on this: 0x1234 goes out as 0x34, then 0x12.
  Writer& u8(unsigned v) { out_.push_back(static_cast<char>(v & 0xff)); return *this; }
  Writer& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Writer& u32(std::uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
  Writer& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
  // The cast keeps the two's complement bits, so -1 is sent as four 0xff bytes and Reader::i32()
  // turns them back into -1.
  Writer& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Writer& f64(double v) { return u64(double_bits(v)); }
  Writer& secret(const Secret& s) {
    out_.append(reinterpret_cast<const char*>(s.data()), s.size());
    return *this;
  }
  Writer& str(std::string_view s) {
    // The count is a single byte, so it is taken after the cut; otherwise it would not match the
    // bytes that follow.
    const std::size_t n = s.size() > 255 ? 255 : s.size();  // longer texts are cut, never sent broken
    u8(static_cast<unsigned>(n));
    out_.append(s.substr(0, n));
    return *this;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

void put_input(Writer& w, const InputState& s) {
  // Four flags packed in one byte: pressed and released in the same frame give 1 + 4 = 5.
  // read_input() tests the same bits.
  const unsigned touch = (s.pressed ? 1u : 0u) | (s.held ? 2u : 0u) | (s.released ? 4u : 0u) | (s.any_key ? 8u : 0u);
  w.f64(s.x).f64(s.y).u8(touch).u16(key_bits(s.down)).u16(key_bits(s.key_pressed)).u16(key_bits(s.key_released));
  w.u8(static_cast<unsigned>(s.backspaces)).str(s.typed);
  // The pad: its buttons, and the stick's two axes as 16-bit two's complement.
  w.u16(pad_bits(s.pad)).u16(pad_bits(s.pad_pressed)).u16(pad_bits(s.pad_released));
  // An axis of -1 goes out as 0xffff; read_input() goes through int16_t to get the sign back.
  w.u16(static_cast<std::uint16_t>(s.stick_x)).u16(static_cast<std::uint16_t>(s.stick_y));
}

// Reads fields in order; the first failure sticks and names what was wrong.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  void fail(const std::string& why) {
    // Later errors are mostly consequences of the first, so that one is kept. An empty reason
    // would not count as a failure, because failed() looks at the text.
    if (error_.empty()) error_ = why;
  }
  std::uint64_t bytes(int n, const char* what) {
    if (failed()) return 0;
    // Compares with what is left instead of adding to at_, which cannot overflow; at_ never passes
    // the end, so the subtraction does not wrap either.
    if (b_.size() - at_ < static_cast<std::size_t>(n)) {
      fail(std::string("the message ends inside ") + what);
      return 0;
    }
    std::uint64_t v = 0;
    // The lowest byte comes first: 0x34, 0x12 gives 0x34 | 0x12 << 8 = 0x1234. Without the
    // unsigned char cast, a byte from 0x80 up could sign-extend and set the bits above it.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b_[at_ + i])) << (8 * i);
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  unsigned u8(const char* what) { return static_cast<unsigned>(bytes(1, what)); }
  unsigned u16(const char* what) { return static_cast<unsigned>(bytes(2, what)); }
  std::uint32_t u32(const char* what) { return static_cast<std::uint32_t>(bytes(4, what)); }
  std::uint64_t u64(const char* what) { return bytes(8, what); }
  std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }
  double f64(const char* what) { return bits_double(u64(what)); }
  Secret secret(const char* what) {
    Secret s{};
    if (failed()) return s;
    if (b_.size() - at_ < s.size()) {
      fail(std::string("the message ends inside ") + what);
      return s;
    }
    std::memcpy(s.data(), b_.data() + at_, s.size());
    at_ += s.size();
    return s;
  }
  std::string str(const char* what) {
    // After a failed length read n is 0, which would look like a valid empty text, hence the check
    // that follows.
    const unsigned n = u8(what);
    if (failed()) return {};
    if (b_.size() - at_ < n) {
      fail(std::string("the message ends inside ") + what);
      return {};
    }
    std::string s(b_.substr(at_, n));
    at_ += n;
    return s;
  }
  // A field that must lie in [lo, hi].
  unsigned ranged(unsigned v, unsigned lo, unsigned hi, const char* what) {
    // The value is returned unchanged even when it is out of range, so callers have to check
    // failed() before relying on it. An earlier failure is left alone, since v is then just the 0
    // that a failed read returns.
    if (!failed() && (v < lo || v > hi)) fail(std::string(what) + " out of range");
    return v;
  }
  void finish() {
    // Called once the last field is read. It makes the message's length exact: a known type with
    // extra bytes behind it is refused too.
    if (!failed() && at_ != b_.size()) fail("bytes after the message's end");
  }

 private:
  std::string_view b_;
  // This needs a message of at least one byte: with none, b_.size() - at_ would wrap to a huge
  // count. Both decoders turn empty input away before they make a Reader.
  std::size_t at_ = 1;  // after the type byte
  std::string error_;
};

// One UTF-8 character at s[i]: its code point, and i past it; -1 when the bytes are no
// character (stray, truncated, overlong forms, surrogates, beyond U+10FFFF).
long next_char(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits tell how many continuation bytes follow, 0 to 3. A continuation byte
  // in lead position, or 0xf8 and above, gives -1.
  int extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
  // The lead byte itself counts among the bytes left, so a character with 2 continuation bytes
  // needs at least 3 of them.
  if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) return -1;
  // The shift drops the length marker from the lead byte: the mask is 0x1f, 0x0f or 0x07 for 1, 2
  // or 3 continuation bytes. For 0xc3 0xa9 that leaves 3, and the loop makes 3 << 6 | 0x29 = 0xe9.
  long cp = extra == 0 ? c : c & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((d & 0xc0) != 0x80) return -1;
    cp = (cp << 6) | (d & 0x3f);
  }
  // The smallest code point that needs each length. Bytes 0xc0 0x80 decode to 0, below 0x80, and
  // are refused, so a character has only one accepted spelling.
  static constexpr long kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  // i moves only on success, so a caller has to stop at -1 or it would meet the same bytes again.
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Printable UTF-8: no control characters (C0, DEL, C1), no line or paragraph separators.
// Answers the number of characters, or -1.
long text_chars(std::string_view s) {
  long n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const long cp = next_char(s, i);
    // The first test also catches the -1 of a malformed character, which ends the loop.
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029) return -1;
  }
  return n;
}

InputState read_input(Reader& r) {
  InputState s;
  s.x = r.f64("a touch position");
  s.y = r.f64("a touch position");
  // Four flags make 15 the highest value; a set bit above them is refused instead of ignored.
  const unsigned touch = r.ranged(r.u8("the touch flags"), 0, 15, "the touch flags");
  const unsigned down = r.ranged(r.u16("the keys"), 0, kAllKeys, "the keys held");
  const unsigned pressed = r.ranged(r.u16("the keys"), 0, kAllKeys, "the keys pressed");
  const unsigned released = r.ranged(r.u16("the keys"), 0, kAllKeys, "the keys released");
  s.backspaces = static_cast<int>(r.ranged(r.u8("the backspaces"), 0, kMaxBackspaces, "the backspaces"));
  s.typed = r.str("the typed text");
  const unsigned pad = r.ranged(r.u16("the pad"), 0, kAllPad, "the pad's buttons held");
  const unsigned pad_pressed = r.ranged(r.u16("the pad"), 0, kAllPad, "the pad's buttons pressed");
  const unsigned pad_released = r.ranged(r.u16("the pad"), 0, kAllPad, "the pad's buttons released");
  const auto axis = [&](const char* what) { return static_cast<int>(static_cast<std::int16_t>(r.u16(what))); };
  s.stick_x = axis("the stick");
  s.stick_y = axis("the stick");
  // The masks are unpacked only after all the fields have been read and found in range, so the bit
  // setters never see a bit beyond the known keys and buttons.
  if (r.failed()) return s;
  set_pad_bits(s.pad, pad);
  set_pad_bits(s.pad_pressed, pad_pressed);
  set_pad_bits(s.pad_released, pad_released);
  s.pressed = touch & 1u;
  s.held = touch & 2u;
  s.released = touch & 4u;
  s.any_key = touch & 8u;
  set_key_bits(s.down, down);
  set_key_bits(s.key_pressed, pressed);
  set_key_bits(s.key_released, released);
  // Catches what the ranges above cannot: positions that are infinite, NaN or too far out, and
  // typed text that is too long or not printable.
  if (!valid_input(s)) r.fail("an input state out of range");
  return s;
}

Frames read_frames(Reader& r) {
  Frames f;
  f.first = r.u32("the first frame");
  f.count = static_cast<std::uint16_t>(r.ranged(r.u16("the frame count"), 1, kMaxBatchFrames, "the frame count"));
  const unsigned flags = r.ranged(r.u8("the batch flags"), 0, 1, "the batch flags");
  f.handover = flags & 1u;
  const unsigned n = r.ranged(r.u16("the change count"), 1, kMaxBatchChanges, "the change count");
  // Each change belongs to a frame of its own, so there cannot be more changes than frames.
  if (!r.failed() && n > f.count) r.fail("more changes than frames");
  // Added in 64 bits, where the sum cannot wrap: first 0xfffffffe with count 2 ends at 0xffffffff
  // and passes, with count 3 it is refused. Frames::last() adds in 32 bits and relies on this.
  if (!r.failed() && static_cast<std::uint64_t>(f.first) + f.count - 1 > 0xffffffffull) r.fail("frames past the last");
  for (unsigned i = 0; i < n && !r.failed(); ++i) {
    InputChange c;
    c.offset = static_cast<std::uint16_t>(r.u16("a change's frame"));
    // The first offset has to be 0 and the rest strictly rising, because frame_of() in the
    // lockstep code searches the changes by offset and steps back from the result without a check.
    if (!r.failed() && (c.offset >= f.count || (i == 0 && c.offset != 0) ||
                        (i > 0 && c.offset <= f.changes.back().offset)))
      r.fail("changes out of order or outside the batch");
    c.state = read_input(r);
    f.changes.push_back(std::move(c));
  }
  return f;
}

// Writes the batch as it stands, without holding it to the decoder's limits. A batch joined by
// InputLog can be larger than read_frames() accepts and has to go through rebatch() first.
void put_frames(Writer& w, const Frames& f) {
  w.u32(f.first).u16(f.count).u8(f.handover ? 1 : 0).u16(static_cast<unsigned>(f.changes.size()));
  for (const InputChange& c : f.changes) {
    w.u16(c.offset);
    put_input(w, c.state);
  }
}

Player read_player(Reader& r) {
  Player p;
  p.name = r.str("a name");
  p.colour = static_cast<std::uint8_t>(r.ranged(r.u8("a colour"), 0, kTankColours - 1, "a colour"));
  if (!r.failed() && !valid_name(p.name)) r.fail("a name that is not one");
  return p;
}

// A refused result keeps its default message, an empty Hello or Welcome, so ok() has to be checked
// before the message is used.
template <class Decoded>
Decoded refuse(std::string why) {
  Decoded d;
  d.error = std::move(why);
  return d;
}

}  // namespace

bool valid_name(std::string_view name) {
  // The byte limit works beside the character limit: 16 characters of 3 bytes make exactly 48 and
  // pass, 13 of 4 bytes make 52 and do not.
  if (name.empty() || name.size() > static_cast<std::size_t>(kMaxNameBytes)) return false;
  const long n = text_chars(name);
  // n is -1 for text that is malformed or not printable, so n >= 1 refuses that as well. Only the
  // plain space is looked for at the two ends.
  return n >= 1 && n <= kMaxNameChars && name.front() != ' ' && name.back() != ' ';
}

bool valid_code(std::string_view code) {
  if (code.size() != static_cast<std::size_t>(kCodeLength)) return false;
  // The match is exact, so a code in lower case is refused.
  for (char c : code)
    if (kCodeAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

bool valid_rounds(int rounds) { return rounds == 3 || rounds == 5 || rounds == 10 || rounds == 15 || rounds == 30; }

bool valid_input(const InputState& s) {
  // NaN and infinity fail isfinite(); finite values pass up to and including kMaxCoordinate on
  // either side of zero.
  const auto in_reach = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; };
  return in_reach(s.x) && in_reach(s.y) && s.backspaces >= 0 && s.backspaces <= kMaxBackspaces &&
         s.typed.size() <= static_cast<std::size_t>(kMaxTypedBytes) && text_chars(s.typed) >= 0;
}

std::string encode(const ClientMessage& message) {
  // One overload per alternative of ClientMessage: std::visit does not compile if one is missing,
  // so a new message type cannot be forgotten here. The decoder's switch gives no such help and
  // needs its case added by hand.
  struct Visit {
    std::string operator()(const Hello& m) const { return Writer(kHello).u16(m.protocol).u32(m.rules).str(m.name).take(); }
    std::string operator()(const CreateRoom& m) const {
      return Writer(kCreateRoom).u8(m.rounds).u8(m.wind).u8(m.colour).take();
    }
    std::string operator()(const JoinRoom& m) const { return Writer(kJoinRoom).str(m.code).u8(m.colour).take(); }
    std::string operator()(const Frames& m) const {
      Writer w(kFrames);
      put_frames(w, m);
      return w.take();
    }
    std::string operator()(const Digest& m) const { return Writer(kDigest).u32(m.frame).u64(m.hash).take(); }
    std::string operator()(const End& m) const { return Writer(kEnd).u32(m.frame).take(); }
    std::string operator()(const Leave&) const { return Writer(kLeave).take(); }
    std::string operator()(const Ping& m) const { return Writer(kPing).u32(m.token).take(); }
    std::string operator()(const Rejoin& m) const {
      return Writer(kRejoin).u64(m.match).secret(m.secret).u64(m.device).u32(m.attempt).u32(m.have).take();
    }
  };
  return std::visit(Visit{}, message);
}

std::string encode(const ServerMessage& message) {
  struct Visit {
    std::string operator()(const Welcome& m) const { return Writer(kWelcome).u16(m.protocol).u32(m.rules).take(); }
    std::string operator()(const RoomCreated& m) const { return Writer(kRoomCreated).str(m.code).take(); }
    std::string operator()(const Start& m) const {
      Writer w(kStart);
      w.u64(m.seed).u8(static_cast<unsigned>(m.you)).u8(m.rounds).u8(m.wind).u16(m.digest_interval);
      // Each player goes out as name, then colour, left before right, which is how the decoder's
      // two read_player() calls take them.
      w.str(m.left.name).u8(m.left.colour).str(m.right.name).u8(m.right.colour);
      return w.take();
    }
    // The same layout as a device's Frames, so a batch reads the same whichever way it travels.
    std::string operator()(const Frames& m) const {
      Writer w(kFrames);
      put_frames(w, m);
      return w.take();
    }
    std::string operator()(const Result& m) const {
      Writer w(kResult);
      w.u8(static_cast<unsigned>(m.outcome)).u8(m.winner).u32(m.frames).u8(m.rounds).u8(m.left_rounds);
      w.u8(m.right_rounds).i32(m.left_money).i32(m.right_money);
      return w.take();
    }
    std::string operator()(const Stopped& m) const {
      return Writer(kStopped).u8(static_cast<unsigned>(m.reason)).u32(m.frame).str(m.text).take();
    }
    std::string operator()(const Pong& m) const { return Writer(kPong).u32(m.token).take(); }
    std::string operator()(const Error& m) const {
      return Writer(kError).u8(static_cast<unsigned>(m.code)).str(m.text).take();
    }
    std::string operator()(const PeerLeft& m) const { return Writer(kPeerLeft).str(m.text).take(); }
    std::string operator()(const Seat& m) const { return Writer(kSeat).u64(m.match).secret(m.secret).take(); }
    std::string operator()(const Resume& m) const {
      return Writer(kResume).u32(m.next).u32(m.digested).u8(m.ended ? 1 : 0).take();
    }
    std::string operator()(const PeerAway& m) const {
      return Writer(kPeerAway).u8(static_cast<unsigned>(m.side)).u16(m.seconds).str(m.name).take();
    }
    std::string operator()(const PeerBack& m) const {
      return Writer(kPeerBack).u8(static_cast<unsigned>(m.side)).str(m.name).take();
    }
  };
  return std::visit(Visit{}, message);
}

DecodedClient decode_client(std::string_view bytes) {
  if (bytes.empty()) return refuse<DecodedClient>("an empty message");
  if (bytes.size() > kMaxMessageBytes) return refuse<DecodedClient>("a message over the size limit");
  Reader r(bytes);
  // From here on the message may be filled from a failed read, with zeros for what was missing;
  // d.error is what marks it as refused.
  DecodedClient d;
  switch (static_cast<unsigned char>(bytes[0])) {
    case kHello: {
      Hello m;
      m.protocol = static_cast<std::uint16_t>(r.u16("the protocol version"));
      m.rules = r.u32("the rules version");
      m.name = r.str("the name");
      if (!r.failed() && !valid_name(m.name)) r.fail("a name that is not one");
      d.message = std::move(m);
      break;
    }
    case kCreateRoom: {
      CreateRoom m;
      // The full byte is read first and then checked against the list, since the allowed values 3,
      // 5, 10, 15 and 30 are not a range.
      m.rounds = static_cast<std::uint8_t>(r.u8("the rounds"));
      if (!r.failed() && !valid_rounds(m.rounds)) r.fail("the rounds out of range");
      m.wind = static_cast<std::uint8_t>(r.ranged(r.u8("the wind"), 0, 1, "the wind"));
      m.colour = static_cast<std::uint8_t>(r.ranged(r.u8("the colour"), 0, kTankColours - 1, "the colour"));
      d.message = m;
      break;
    }
    case kJoinRoom: {
      JoinRoom m;
      m.code = r.str("the room code");
      if (!r.failed() && !valid_code(m.code)) r.fail("a room code that is not one");
      m.colour = static_cast<std::uint8_t>(r.ranged(r.u8("the colour"), 0, kTankColours - 1, "the colour"));
      d.message = std::move(m);
      break;
    }
    case kFrames: d.message = read_frames(r); break;
    case kDigest: {
      Digest m;
      m.frame = r.u32("the frame");
      m.hash = r.u64("the digest");
      d.message = m;
      break;
    }
    case kEnd: d.message = End{r.u32("the frame")}; break;
    case kLeave: d.message = Leave{}; break;
    case kPing: d.message = Ping{r.u32("the token")}; break;
    case kRejoin: {
      Rejoin m;
      m.match = r.u64("the match");
      // 0 is what Rejoin starts with, so it stands for no match and is refused; Seat is held to
      // the same rule.
      if (!r.failed() && m.match == 0) r.fail("a match that is none");
      m.secret = r.secret("the secret");
      m.device = r.u64("the device");
      m.attempt = r.u32("the attempt");
      m.have = r.u32("the frames held");
      d.message = m;
      break;
    }
    default: return refuse<DecodedClient>("an unknown message type " + std::to_string(static_cast<unsigned char>(bytes[0])));
  }
  // Shared by all the known types, so a case only reads its own fields. Even Leave, which has
  // none, is refused if bytes follow its type.
  r.finish();
  d.error = r.error();
  return d;
}

DecodedServer decode_server(std::string_view bytes) {
  if (bytes.empty()) return refuse<DecodedServer>("an empty message");
  if (bytes.size() > kMaxMessageBytes) return refuse<DecodedServer>("a message over the size limit");
  Reader r(bytes);
  DecodedServer d;
  switch (static_cast<unsigned char>(bytes[0])) {
    case kWelcome: {
      Welcome m;
      m.protocol = static_cast<std::uint16_t>(r.u16("the protocol version"));
      m.rules = r.u32("the rules version");
      d.message = m;
      break;
    }
    case kRoomCreated: {
      RoomCreated m{r.str("the room code")};
      if (!r.failed() && !valid_code(m.code)) r.fail("a room code that is not one");
      d.message = std::move(m);
      break;
    }
    case kStart: {
      Start m;
      m.seed = r.u64("the seed");
      // The bounds follow the enum's values. If the check fails, the cast may hold a value that is
      // no Side, but the sticky error refuses the message.
      m.you = static_cast<Side>(r.ranged(r.u8("the side"), 0, 1, "the side"));
      m.rounds = static_cast<std::uint8_t>(r.u8("the rounds"));
      if (!r.failed() && !valid_rounds(m.rounds)) r.fail("the rounds out of range");
      m.wind = static_cast<std::uint8_t>(r.ranged(r.u8("the wind"), 0, 1, "the wind"));
      // An interval of 0 is refused, as it would name no frame to send a digest at.
      m.digest_interval = static_cast<std::uint16_t>(r.ranged(r.u16("the digest interval"), 1, 3600, "the digest interval"));
      m.left = read_player(r);
      m.right = read_player(r);
      d.message = std::move(m);
      break;
    }
    case kFrames: d.message = read_frames(r); break;
    case kResult: {
      Result m;
      // The upper bound is the last value of Outcome; one added to the enum is refused here until
      // the bound is raised. The same goes for StopReason and ErrorCode below, which start at 1.
      m.outcome = static_cast<Outcome>(r.ranged(r.u8("the outcome"), 0, 2, "the outcome"));
      m.winner = static_cast<std::uint8_t>(r.ranged(r.u8("the winner"), 0, 2, "the winner"));
      m.frames = r.u32("the frames");
      // These are rounds played, not the setup's choice, so any byte is taken and valid_rounds()
      // does not apply.
      m.rounds = static_cast<std::uint8_t>(r.u8("the rounds"));
      m.left_rounds = static_cast<std::uint8_t>(r.u8("the rounds won"));
      m.right_rounds = static_cast<std::uint8_t>(r.u8("the rounds won"));
      m.left_money = r.i32("the money");
      m.right_money = r.i32("the money");
      d.message = m;
      break;
    }
    case kStopped: {
      Stopped m;
      m.reason = static_cast<StopReason>(r.ranged(r.u8("the reason"), 1, 4, "the reason"));
      m.frame = r.u32("the frame");
      m.text = r.str("the text");
      // Only a negative count is an error, so an empty text is accepted here, unlike an empty
      // name.
      if (!r.failed() && text_chars(m.text) < 0) r.fail("a text that is not one");
      d.message = std::move(m);
      break;
    }
    case kPong: d.message = Pong{r.u32("the token")}; break;
    case kError: {
      Error m;
      m.code = static_cast<ErrorCode>(r.ranged(r.u8("the error code"), 1, 12, "the error code"));
      m.text = r.str("the text");
      if (!r.failed() && text_chars(m.text) < 0) r.fail("a text that is not one");
      d.message = std::move(m);
      break;
    }
    case kPeerLeft: {
      PeerLeft m{r.str("the text")};
      if (!r.failed() && text_chars(m.text) < 0) r.fail("a text that is not one");
      d.message = std::move(m);
      break;
    }
    case kSeat: {
      Seat m;
      m.match = r.u64("the match");
      if (!r.failed() && m.match == 0) r.fail("a match that is none");
      m.secret = r.secret("the secret");
      d.message = m;
      break;
    }
    case kResume: {
      Resume m;
      m.next = r.u32("the frames held");
      m.digested = r.u32("the last digest");
      m.ended = r.ranged(r.u8("the end"), 0, 1, "the end") == 1;
      d.message = m;
      break;
    }
    case kPeerAway: {
      PeerAway m;
      m.side = static_cast<Side>(r.ranged(r.u8("the side"), 0, 1, "the side"));
      m.seconds = static_cast<std::uint16_t>(r.u16("the seconds"));
      m.name = r.str("the name");
      if (!r.failed() && !valid_name(m.name)) r.fail("a name that is not one");
      d.message = std::move(m);
      break;
    }
    case kPeerBack: {
      PeerBack m;
      m.side = static_cast<Side>(r.ranged(r.u8("the side"), 0, 1, "the side"));
      m.name = r.str("the name");
      if (!r.failed() && !valid_name(m.name)) r.fail("a name that is not one");
      d.message = std::move(m);
      break;
    }
    default: return refuse<DecodedServer>("an unknown message type " + std::to_string(static_cast<unsigned char>(bytes[0])));
  }
  r.finish();
  d.error = r.error();
  return d;
}

}  // namespace korv::net
