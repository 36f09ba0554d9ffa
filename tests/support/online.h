// Online play without the game's screens on top: a real server process on a loopback port,
// a real match recorded as the devices' input, and bots that play one side of it through
// the server, as a device would, for the online tests and the online benchmark.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/match_setup.h"
#include "net/session.h"
#include "net/transport.h"
#include "runtime/input.h"

namespace korv::online {

// A whole autoplay match as a device plays it online: the input the match consumed each
// frame, the log digest after every 60th frame, and how it ended.
struct RecordedMatch {
  std::uint64_t seed = 0;
  net::MatchSetup setup;  // Ann makes the room, Bob joins it
  std::vector<InputState> frames;  // frames[f]: frame f's input
  std::map<std::uint32_t, std::uint64_t> digests;
  std::uint32_t end_frame = 0;  // the frame whose log says the match ended
  int rounds = 0, left_rounds = 0, right_rounds = 0;
  long left_money = 0, right_money = 0;
};
RecordedMatch record_match(std::uint64_t seed, int rounds = 3);
// The same, recorded once per process and kept.
const RecordedMatch& recorded_match(std::uint64_t seed);

// korvinelda-server started on a free loopback port; stopped (SIGTERM, then SIGKILL after
// 20 seconds) when this goes.
class ServerProcess {
 public:
  ServerProcess(const std::string& binary, const std::vector<std::string>& args);
  // Started through `launcher`: a command that runs the words after it (a test's own
  // mount namespace, say).
  ServerProcess(const std::vector<std::string>& launcher, const std::string& binary, const std::vector<std::string>& args);
  ~ServerProcess();
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Stops it; answers its exit status (-1 if it had to be killed) and leaves its log.
  int stop();
  // Kills it at once (SIGKILL), as a crash or a power cut would.
  void kill_now();
  const std::string& log();  // everything it printed so far

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int out_ = -1;  // its standard output
  std::string log_;
};

// A device's WebSocket transport that asks `route` where to connect each time it does
// (whatever address it is given): several server processes behind one address, as the
// test arranges them.
class RoutedTransport final : public net::Transport {
 public:
  explicit RoutedTransport(std::function<std::string()> route);
  void connect(const std::string&) override { inner_->connect(route_()); }
  void send(std::string m) override { inner_->send(std::move(m)); }
  bool receive(std::string& m) override { return inner_->receive(m); }
  State state() const override { return inner_->state(); }
  std::string error() const override { return inner_->error(); }
  void close() override { inner_->close(); }

 private:
  std::function<std::string()> route_;
  std::unique_ptr<net::Transport> inner_;
};

// Whose input frame `frame` is in the bots' matches: turns of `turn` frames, left first.
net::Side bot_owner(std::uint32_t frame, std::uint32_t turn);

// One device in a recorded match: creates or joins a room, then plays the match's frames
// (its own in real time times `speed`, the other's as they come), checks that every frame
// it receives is the recorded one, and ends the match.
class MatchBot {
 public:
  // `transport`: the connection to use (default: the platform's WebSocket transport).
  MatchBot(const RecordedMatch& match, std::string name, double speed, std::uint32_t turn = 600,
           std::unique_ptr<net::Transport> transport = nullptr);
  void create(const std::string& url, int rounds = 3);
  void join(const std::string& url, const std::string& code);
  // A device whose game was closed, back with the seat it kept: it plays the match again
  // from frame 0, catching up at full speed, then on at its pace.
  void rejoin(const std::string& url, const net::Seat& seat);
  // One step of the device's loop; `now` is a steady clock in seconds.
  void step(double now);
  bool done() const;

  net::Session& session() { return session_; }
  bool frames_matched() const { return frames_matched_; }
  std::uint32_t played() const { return next_; }
  // It has played its last frame (the match's, or where it left).
  bool played_out() const { return left_ || next_ > match_.end_frame; }
  // It was told the other player was away, and then back.
  bool saw_away() const { return saw_away_; }
  bool saw_back() const { return saw_back_; }
  // Frames it played catching up after a rejoin.
  std::uint32_t caught_up() const { return caught_up_; }
  // Testing the server: the digest sent for this frame is wrong; or the bot leaves here.
  std::uint32_t corrupt_digest_at = 0;
  std::uint32_t leave_at = 0;

 private:
  const RecordedMatch& match_;
  std::unique_ptr<net::Transport> transport_;
  net::Session session_;
  double speed_;
  std::uint32_t turn_;
  bool joining_ = false, started_ = false, frames_matched_ = true, left_ = false;
  bool saw_away_ = false, saw_back_ = false, paced_ = false;
  std::string code_;
  int rounds_ = 3;
  // Owned frames are played at the bot's pace from this frame and time on.
  std::uint32_t pace_frame_ = 0;
  double pace_time_ = 0;
  std::uint32_t next_ = 0, caught_up_ = 0;
};

double steady_seconds();
// Waits until fn() is true (polling it every half millisecond), for at most `seconds`.
bool until(const std::function<bool()>& fn, double seconds);

// Steps the bots (and `also`, once a round) until each is done or `seconds` pass; answers
// whether they all are.
bool run_bots(const std::vector<MatchBot*>& bots, const std::function<void()>& also = {}, double seconds = 60);
// Two bots in one room: the first makes it at `url`, the second joins once the code is out.
void pair_up(MatchBot& a, MatchBot& b, const std::string& url);

// The seed of the tests' recorded match, and how much faster than real time their bots
// play their own frames.
inline constexpr std::uint64_t kMatchSeed = 11;
inline constexpr double kBotSpeed = 500;

}  // namespace korv::online
