// The online protocol: every message a device and the server exchange, and their binary
// layout. One WebSocket binary message carries exactly one protocol message: a type byte,
// then the type's fields in order, little-endian, nothing after them.
//
//   u8 u16 u32 u64   unsigned whole numbers         i32   signed
//   f64              an IEEE double, its 8 bytes    str   u8 byte count, then UTF-8 bytes
//   secret           32 bytes as they are
//
// Devices send 1-9; the server sends 4 (relayed unchanged) and 64-75. docs/online.md tells
// the order of a match and who may send what when.
//
// The decoders are pure functions that take every byte as hostile: a message over
// kMaxMessageBytes, an unknown type, a field out of its range, a bad name or room code, a
// short or an overlong message are refused with a reason, never half-read.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/input.h"

namespace korv::net {

inline constexpr std::size_t kMaxMessageBytes = 16384;
inline constexpr int kMaxBatchFrames = 1024;    // frames one Frames message may cover
inline constexpr int kMaxBatchChanges = 256;    // input changes one Frames message may carry
inline constexpr int kMaxNameChars = 16;        // a player's name, in characters
inline constexpr int kMaxNameBytes = 48;
inline constexpr int kMaxTypedBytes = 32;       // text typed in one frame
inline constexpr int kMaxBackspaces = 16;       // Backspace presses in one frame
inline constexpr double kMaxCoordinate = 1e5;   // touch positions beyond this are not a screen's
inline constexpr int kTankColours = 5;          // the setup's colour choices, by index
inline constexpr int kCodeLength = 5;
inline constexpr std::size_t kSecretBytes = 32;  // a seat's rejoin secret
// A room code's characters: letters and digits that cannot be taken for one another when
// read aloud or typed on the on-screen keyboard (no 0/O, no 1/I).
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// A double's bits and back (the browser's standard library has no std::bit_cast yet).
inline std::uint64_t double_bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline double bits_double(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// The credential that gives a seat of a match back to the device that played it: random,
// handed out once, never logged; the server keeps only its hash.
using Secret = std::array<std::uint8_t, kSecretBytes>;

enum class Side : std::uint8_t { Left = 0, Right = 1 };  // the room's creator plays the left tank
inline Side other(Side s) { return s == Side::Left ? Side::Right : Side::Left; }

// --- from a device ---

struct Hello {  // 1: the first message of every connection
  std::uint16_t protocol = 0;
  std::uint32_t rules = 0;
  std::string name;
};
struct CreateRoom {  // 2: a new room with this setup; the server answers RoomCreated
  std::uint8_t rounds = 3;  // 3, 5, 10, 15 or 30
  std::uint8_t wind = 0;    // 0 off, 1 on
  std::uint8_t colour = 0;  // the creator's tank colour, 0..kTankColours-1
};
struct JoinRoom {  // 3: join the room with this code; both players get Start
  std::string code;
  std::uint8_t colour = 0;
};
// 4: frames `first` .. `first + count - 1` of the match's input, from the side that owns
// them. `changes` holds the frames whose input differs from the frame before it with that
// frame's edges cleared (InputState::new_frame); the batch's first frame is always there,
// so a batch reads on its own. `handover`: ownership passes after the batch's last frame.
struct InputChange {
  std::uint16_t offset = 0;  // frame first + offset
  InputState state;
};
struct Frames {
  std::uint32_t first = 0;
  std::uint16_t count = 0;
  bool handover = false;
  std::vector<InputChange> changes;
  std::uint32_t last() const { return first + count - 1; }
};
struct Digest {  // 5: the digest of this device's match log through `frame`
  std::uint32_t frame = 0;
  std::uint64_t hash = 0;
};
struct End {  // 6: this device's match ended with frame `frame`
  std::uint32_t frame = 0;
};
struct Leave {};  // 7: the player leaves the room or gives up the match
struct Ping {     // 8: keeps a quiet connection alive; answered with Pong
  std::uint32_t token = 0;
};
// 9: takes a seat back after the connection was lost (or the device's game was closed):
// instead of a room message, right after the Welcome. The server answers as it would have
// the seat's player: RoomCreated while the room waits, Start and Resume and the frames the
// device lacks while the match plays, the Result once it is over.
struct Rejoin {
  std::uint64_t match = 0;
  Secret secret{};
  std::uint64_t device = 0;   // the device's own number for this session, the same for each reconnection
  std::uint32_t attempt = 0;  // rises with each reconnection of that session: the newest holds the seat
  std::uint32_t have = 0;     // frames 0 .. have - 1 of the match are on the device already
};

// --- from the server ---

struct Welcome {  // 64: the Hello was accepted
  std::uint16_t protocol = 0;
  std::uint32_t rules = 0;
};
struct RoomCreated {  // 65
  std::string code;
};
struct Player {
  std::string name;
  std::uint8_t colour = 0;
};
struct Start {  // 66: both players are in; the match starts at frame 0, the left side owning it
  std::uint64_t seed = 0;
  Side you = Side::Left;
  std::uint8_t rounds = 3;
  std::uint8_t wind = 0;
  std::uint16_t digest_interval = 60;  // send a Digest every this many frames
  Player left, right;
};
enum class Outcome : std::uint8_t {
  Played = 0,     // the match ran to its end
  Forfeit = 1,    // a player left the match; the other wins it
  Abandoned = 2,  // a player's connection was lost and they did not come back in time; the other wins it
};
struct Result {  // 67: the match as the server's own replay of its inputs found it
  Outcome outcome = Outcome::Played;
  std::uint8_t winner = 0;  // 0 neither, 1 left, 2 right
  std::uint32_t frames = 0;  // frames the server replayed
  std::uint8_t rounds = 0;   // rounds played
  std::uint8_t left_rounds = 0, right_rounds = 0;
  std::int32_t left_money = 0, right_money = 0;
};
enum class StopReason : std::uint8_t {
  OutOfStep = 1,      // the devices' digests differ at `frame`
  EndDisputed = 2,    // the devices' matches ended at different frames
  ReplayFailed = 3,   // the server's replay did not reach the end the devices named
  ServerClosing = 4,
};
struct Stopped {  // 68: the match is stopped for both devices
  StopReason reason = StopReason::OutOfStep;
  std::uint32_t frame = 0;
  std::string text;
};
struct Pong {  // 69
  std::uint32_t token = 0;
};
enum class ErrorCode : std::uint8_t {
  Malformed = 1,     // a message the protocol does not allow
  Version = 2,       // protocol or rules version differ from the server's
  OutOfTurn = 3,     // a message the match's state does not allow now
  Flooding = 4,      // over the rate limit
  NoSuchRoom = 5,    // a join with an unknown code (the connection stays open)
  RoomFull = 6,      // the code is in use by a match already (the connection stays open)
  Busy = 7,          // too many rooms or connections; try later
  TooManyTries = 8,  // too many wrong room codes
  Idle = 9,          // nothing heard for too long
  Ahead = 10,        // frames further ahead of real time than a device can be
  Replaced = 11,     // the seat was taken up by a newer connection of its player
  NoSuchMatch = 12,  // a rejoin of a match the server does not know (the connection stays open)
};
struct Error {  // 70: what went wrong; unless the code says otherwise, the connection closes
  ErrorCode code = ErrorCode::Malformed;
  std::string text;
};
struct PeerLeft {  // 71: the other player left or did not come back; a Result follows
  std::string text;
};
struct Seat {  // 72: the seat this device plays, before its RoomCreated or Start: keep it to rejoin
  std::uint64_t match = 0;
  Secret secret{};
};
struct Resume {  // 73: after a rejoin's Start: where the match stands on the server
  std::uint32_t next = 0;      // the server holds frames 0 .. next - 1; those the device lacks follow
  std::uint32_t digested = 0;  // the last digest it holds from this device (0: none)
  bool ended = false;          // it holds this device's End
};
struct PeerAway {  // 74: the other player's connection is lost; the match waits for them
  Side side = Side::Left;
  std::uint16_t seconds = 0;  // at most this long, then the match is this device's
  std::string name;
};
struct PeerBack {  // 75: the other player is back in the match
  Side side = Side::Left;
  std::string name;
};

using ClientMessage = std::variant<Hello, CreateRoom, JoinRoom, Frames, Digest, End, Leave, Ping, Rejoin>;
using ServerMessage = std::variant<Welcome, RoomCreated, Start, Frames, Result, Stopped, Pong, Error, PeerLeft, Seat,
                                   Resume, PeerAway, PeerBack>;

// Encoding. Each answers the whole WebSocket message.
std::string encode(const ClientMessage& m);
std::string encode(const ServerMessage& m);

// Decoding: `error` says why a message was refused ("" when it was taken).
struct DecodedClient {
  ClientMessage message;
  std::string error;
  bool ok() const { return error.empty(); }
};
struct DecodedServer {
  ServerMessage message;
  std::string error;
  bool ok() const { return error.empty(); }
};
DecodedClient decode_client(std::string_view bytes);
DecodedServer decode_server(std::string_view bytes);

// The checks the decoders apply, for those who build the fields.
bool valid_name(std::string_view name);  // 1..16 characters of UTF-8 text, no control characters
bool valid_code(std::string_view code);  // kCodeLength characters of kCodeAlphabet
bool valid_rounds(int rounds);           // 3, 5, 10, 15 or 30
// The input state of one frame as a frame batch carries it: the frame's edges and keys in
// range, finite positions, typed text valid UTF-8 without control characters.
bool valid_input(const InputState& s);

}  // namespace korv::net
