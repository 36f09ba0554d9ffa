// The server's game logic, with no network in it: connections as they say hello, rooms
// with their codes, the matches they become, and the limits that keep one bad connection
// from harming anyone else (message and byte rates, wrong room codes, idle time, the caps
// on connections and rooms). The network layer hands it whole messages and carries out
// what it answers; everything runs on one thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "net/protocol.h"
#include "server/config.h"
#include "server/match.h"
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
  Lobby(const Config& config, MatchStore& store, ReplayRunner replay, LogLine log);
  ~Lobby();

  // A WebSocket connection opened; `address` identifies its remote end for the limits on
  // wrong room codes (kept in memory, never logged). Answers the connection's number.
  std::uint64_t open(Peer& peer, const std::string& address, double now);
  void message(std::uint64_t conn, std::string_view bytes, double now);
  // The connection is gone; `why` says how it ended.
  void closed(std::uint64_t conn, const std::string& why, double now);
  // Time-outs: hello, idle connections, rooms nobody joins, a missing second end. Call about
  // once a second.
  void tick(double now);
  // The server is stopping: every match is stopped and every connection closed.
  void shutdown();

  std::size_t connections() const { return conns_.size(); }
  std::size_t rooms() const { return rooms_.size(); }
  bool full() const { return conns_.size() >= static_cast<std::size_t>(config_.max_connections); }

 private:
  struct Conn;
  struct Room;
  void hello(Conn& c, const net::Hello& m);
  void create_room(Conn& c, const net::CreateRoom& m, double now);
  void join_room(Conn& c, const net::JoinRoom& m, double now);
  void in_match(Conn& c, Room& r, const net::ClientMessage& m, std::string_view bytes, double now);
  void start_match(Room& r);
  // Ends a match with the server's own replay of it; `winner` (1 left, 2 right) overrides
  // the replay's for a match given up or abandoned.
  void finish(Room& r, net::Outcome outcome, int winner);
  void stop(Room& r, net::StopReason reason, std::uint32_t frame, const std::string& text);
  void drop_room(const std::string& code);
  void refuse(Conn& c, net::ErrorCode code, const std::string& text);
  void send(std::uint64_t conn, const net::ServerMessage& m);
  Conn* conn(std::uint64_t id);
  Room* room_of(const Conn& c);
  std::string new_code();
  std::string describe(const Room& r) const;

  Config config_;
  MatchStore& store_;
  ReplayRunner replay_;
  LogLine log_;
  std::map<std::uint64_t, std::unique_ptr<Conn>> conns_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, TokenBucket> wrong_codes_;  // by remote address
  std::mt19937_64 rng_;
  std::uint64_t next_conn_ = 1, next_match_ = 1;
};

}  // namespace korv::server
