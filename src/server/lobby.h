// The server's game logic for its connections, with no network in it: connections as they
// say hello, the rooms they make and join, the seats they hold and take back, the relay of
// each match's input to the other device, and the limits that keep one bad connection from
// harming anyone else (message and byte rates, wrong room codes and secrets, idle time, the
// caps on connections and rooms). Rooms and matches themselves live in the MatchStore,
// which may be shared with other server processes. The network layer hands the lobby whole
// messages and carries out what it answers; everything runs on one thread.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "net/protocol.h"
#include "server/config.h"
#include "server/rate.h"
#include "server/replay.h"
#include "server/store.h"

namespace korv::server {

// A connection as the lobby sees it.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void send(std::string message) = 0;
  // Sends Error{code, text}, then closes the connection with `text` as its reason. The
  // network layer answers with Lobby::closed once the connection is gone, never from
  // within this call (nor from within send).
  virtual void close(net::ErrorCode code, const std::string& text) = 0;
};

// Runs a replay (on another thread, or at once) and hands its outcome back on the
// lobby's thread.
using ReplayRunner = std::function<void(ReplayJob, std::function<void(ReplayOutcome)>)>;
using LogLine = std::function<void(const std::string&)>;

class Lobby {
 public:
  // `process` names this server process in a store shared with others ("" alone).
  Lobby(const Config& config, MatchStore& store, std::string process, ReplayRunner replay, LogLine log);
  ~Lobby();

  // A WebSocket connection numbered `conn` opened; `address` identifies its remote end for
  // the limits on wrong room codes (kept in memory, never logged).
  void open(Peer& peer, std::uint64_t conn, const std::string& address, double now);
  void message(std::uint64_t conn, std::string_view bytes, double now);
  // The connection is gone; `why` says how it ended.
  void closed(std::uint64_t conn, const std::string& why, double now);
  // Time-outs: hello, idle connections, and the store's own. Call about once a second.
  void tick(double now);
  // The server is stopping: every connection is closed. Matches a durable store keeps go
  // on once the devices are back; others are stopped.
  void shutdown();

  std::size_t connections() const { return conns_.size(); }

 private:
  struct Conn;
  void hello(Conn& c, const net::Hello& m);
  void create_room(Conn& c, const net::CreateRoom& m, double now);
  void join_room(Conn& c, const net::JoinRoom& m, double now);
  void rejoin(Conn& c, const net::Rejoin& m, double now);
  void in_match(Conn& c, const net::ClientMessage& m, const std::string& bytes, double now);
  void answered(std::uint64_t conn, std::uint64_t match, const MatchStore::Verdict& v);
  void on_event(const StoreEvent& e);
  // Sends the seated connection what it lacks of the match's log, from the store.
  void relay(Conn& c);
  void seat(Conn& c, std::uint64_t match, net::Side side);
  void unseat(Conn& c);
  // Sends the match's Start (and, to a device that rejoined, where it stands), then the frames it lacks.
  void start(Conn& c, const MatchInfo& info, bool resume);
  void finish(const FinishJob& job);
  bool wrong_guess(Conn& c, double now);  // a wrong code or secret: false once there were too many
  void refuse(Conn& c, net::ErrorCode code, const std::string& text);
  void send(std::uint64_t conn, const net::ServerMessage& m);
  Conn* conn(std::uint64_t id);
  Conn* seated(std::uint64_t match, net::Side side);
  Holder holder(const Conn& c) const;
  std::string describe(const MatchInfo& i) const;

  Config config_;
  MatchStore& store_;
  std::string process_;
  ReplayRunner replay_;
  LogLine log_;
  std::map<std::uint64_t, std::unique_ptr<Conn>> conns_;
  std::map<std::uint64_t, std::array<std::uint64_t, 2>> seats_;  // local connections by match and side
  std::map<std::string, TokenBucket> wrong_guesses_;              // by remote address
  double now_ = 0;
};

}  // namespace korv::server
