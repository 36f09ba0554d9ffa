// Where rooms and matches live: their setup, who holds each seat, the referee's state and
// every match's input log, in order. The lobby (connections, the protocol) asks; the store
// decides, atomically, and tells the lobby what happened to the matches it holds seats of.
// One process's store keeps all that in memory and, unless told not to, in an embedded
// database (LocalStore); a shared one lets several server processes hold the seats of one
// match between them (RedisStore).
//
// Every call answers through its callback, later, on the server's own thread, in the order
// of the calls. The server relays an input batch to the other device only once the store
// has kept it, so what a device has seen is always in the store: a rejoin fetches from it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/protocol.h"
#include "server/secret.h"

namespace korv::server {

// Who holds a seat: one connection of one server process, for one session of a device.
// A side as an index of the two seats (left 0, right 1), and back.
inline int seat_index(net::Side s) { return static_cast<int>(s); }
inline net::Side side_of(int i) { return static_cast<net::Side>(i); }

struct Holder {
  std::string process;        // the server process ("" where there is only one)
  std::uint64_t conn = 0;     // its connection number there
  std::uint64_t device = 0;   // the device's session (0 before its first rejoin)
  std::uint32_t attempt = 0;  // that session's reconnection
  bool same(const Holder& o) const { return conn == o.conn && process == o.process; }
};

enum class MatchState : std::uint8_t {
  Waiting,    // a room: the creator waits for a player
  Playing,
  Finishing,  // decided: a server process replays it for its result
  Over,
};

// A match (or room) as a seat's holder needs it: the Start, and where the match stands.
struct MatchInfo {
  std::uint64_t id = 0;
  std::string code;
  std::uint64_t seed = 0;
  net::CreateRoom setup;
  net::Player players[2];
  MatchState state = MatchState::Waiting;
  std::uint32_t next = 0;                 // frames 0 .. next - 1 are kept
  std::uint32_t digested[2] = {0, 0};     // each side's last digest (0: none)
  bool ended[2] = {false, false};         // each side's End is in
  double away_left[2] = {-1, -1};         // seconds the match still waits for an absent player (< 0: here)
  std::string over;                       // once Over: the encoded Result or Stopped it ended with
};

// A match a server process is to finish: replay it and record the result.
struct FinishJob {
  MatchInfo info;
  net::Outcome outcome = net::Outcome::Played;
  int winner = 0;                // 1 left, 2 right: given, for a match given up or abandoned
  bool empty = false;            // not a single frame was played
  std::uint32_t last_frame = 0;  // replay frames 0 .. last_frame
  std::pair<std::uint32_t, std::uint64_t> agreed{0, 0};  // the last digest both devices gave
};

// What happened to a match this process holds a seat of (or is to finish).
struct StoreEvent {
  enum class Kind {
    Started,   // the room's second player joined: `info`
    Frames,    // `side` (held on another process) added frames: the log now holds 0 .. next - 1
    Away,      // `side`'s player is lost; the match waits `seconds` for them
    Back,      // `side`'s player is back
    Replaced,  // `side`'s seat went from `holder` to a newer connection
    Left,      // `side`'s player gave up (`outcome` Forfeit) or is gone for good (Abandoned)
    Over,      // the match ended with `over` (an encoded Result or Stopped)
    Finish,    // this process is to finish `job`
    Expired,   // the room closed: nobody joined in time
  };
  Kind kind = Kind::Started;
  std::uint64_t match = 0;
  net::Side side = net::Side::Left;
  std::uint32_t next = 0;
  double seconds = 0;
  Holder holder;
  net::Outcome outcome = net::Outcome::Played;
  bool timed_out = false;  // Left: the player did not come back in time
  std::string over;
  MatchInfo info;
  FinishJob job;
  bool here = false;  // this process made it happen (and writes the log line)
};

class MatchStore {
 public:
  virtual ~MatchStore() = default;
  std::function<void(const StoreEvent&)> on_event;

  struct Opened {
    bool ok = false;
    std::uint64_t id = 0;
    std::string code;
  };
  // A new room of this setup, the creator (`key`: its secret's hash) holding the left seat.
  virtual void open_room(const net::CreateRoom& setup, const net::Player& creator, const SecretHash& key,
                         const Holder& holder, double now, std::function<void(Opened)> done) = 0;

  enum class JoinStatus { Joined, NoSuchRoom, Playing, Failed };
  struct Joined {
    JoinStatus status = JoinStatus::Failed;
    MatchInfo info;
  };
  // The right seat of the room with this code; the match starts.
  virtual void join_room(const std::string& code, const net::Player& joiner, const SecretHash& key, const Holder& holder,
                         double now, std::function<void(Joined)> done) = 0;

  enum class ClaimStatus {
    Claimed,      // `side` is the holder's now (a match already over: `info.over`, no seat)
    NoSuchMatch,  // no match of that number with a seat of that secret
    Stale,        // a newer connection of the same device session holds the seat
    Failed,
  };
  struct Claimed {
    ClaimStatus status = ClaimStatus::Failed;
    net::Side side = net::Side::Left;
    MatchInfo info;
  };
  // A rejoin: the seat whose secret hashes to `key`. Whoever held it loses it (Replaced).
  virtual void claim_seat(std::uint64_t match, const SecretHash& key, const Holder& holder, double now,
                          std::function<void(Claimed)> done) = 0;
  // The holder's connection is gone: the player is away, and the match waits for them.
  virtual void release_seat(std::uint64_t match, net::Side side, const Holder& holder, double now) = 0;

  struct Verdict {
    enum class Status {
      Ok,
      Refused,  // against the rules: `why`; the sender is shown the door and loses the match
      Stale,    // the sender no longer holds the seat, or the match is over: nothing to do
      Lost,     // the seat was given up while the sender still held it (its process was taken
                // for dead): the sender should come back and claim it again
      Failed,   // the store could not keep it: the sender should come back and send it again
    };
    Status status = Status::Ok;
    std::string why;
    std::string stopped;  // this stopped the match, for this reason (the log line's)
  };
  using Answer = std::function<void(Verdict)>;
  // The holder's next batch of input (`bytes` as it came), for the referee to check and
  // the store to keep.
  virtual void frames(std::uint64_t match, net::Side side, const Holder& holder, const net::Frames& batch,
                      const std::string& bytes, double now, Answer done) = 0;
  virtual void digest(std::uint64_t match, net::Side side, const Holder& holder, const net::Digest& d, Answer done) = 0;
  virtual void end(std::uint64_t match, net::Side side, const Holder& holder, const net::End& e, double now,
                   Answer done) = 0;
  // The holder gives the match up (Forfeit), or broke its rules (Abandoned): the other side
  // wins it. A room that waits closes.
  virtual void leave(std::uint64_t match, net::Side side, const Holder& holder, net::Outcome how, double now) = 0;

  using Fetched = std::function<void(bool ok, std::vector<net::Frames> batches)>;
  // The match's input from frame `from` on (0: all of it), as batches in order; the first
  // batch may start before `from`.
  virtual void fetch(std::uint64_t match, std::uint32_t from, Fetched done) = 0;
  // The finisher's word on a Finish job: `over` is the encoded Result or Stopped the
  // devices are sent, `summary` the log's line.
  virtual void finished(std::uint64_t match, const std::string& over, const std::string& summary) = 0;

  // Time-outs: rooms nobody joins, players who do not come back, a missing second End.
  // About once a second.
  virtual void tick(double now) = 0;
  // New rooms may open (false: the storage runs low, or the shared store cannot be reached).
  virtual bool accepting() const = 0;
  // Matches outlive this process (a restart, or another process, takes them up).
  virtual bool durable() const = 0;
  // Keeps whatever is still on its way; no callback runs after this.
  virtual void close() = 0;
};

}  // namespace korv::server
