// Many matches at once through one korvinelda-server: two bots a match, each a device with
// its own WebSocket connection, all of them on a few threads that run asynchronous
// transports (no thread per device, so that the bots are not what limits). For the load
// benchmark and the online tests' short load.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/online.h"

namespace korv::online {

// Counts what goes through a transport.
class Counting final : public net::Transport {
 public:
  explicit Counting(std::unique_ptr<net::Transport> inner) : inner_(std::move(inner)) {}
  void connect(const std::string& url) override { inner_->connect(url); }
  void send(std::string m) override {
    ++sent;
    sent_bytes += static_cast<long>(m.size());
    inner_->send(std::move(m));
  }
  bool receive(std::string& m) override {
    if (!inner_->receive(m)) return false;
    ++received;
    received_bytes += static_cast<long>(m.size());
    return true;
  }
  State state() const override { return inner_->state(); }
  std::string error() const override { return inner_->error(); }
  void close() override { inner_->close(); }
  long sent = 0, received = 0, sent_bytes = 0, received_bytes = 0;

 private:
  std::unique_ptr<net::Transport> inner_;
};

// A process's CPU time so far (user and system) and resident memory, from /proc.
struct Proc {
  double cpu = 0;
  long rss_kib = 0;
};
Proc read_proc(pid_t pid);

struct LoadOptions {
  int matches = 100;
  double speed = 1;          // the bots play this many times a person's pace (the server is told)
  int threads = 2;           // threads driving the bots
  std::uint32_t frames = 0;  // the left player gives the match up after this frame (0: plays it to its end)
  std::uint32_t batch_frames = 3;
  std::vector<std::string> server_args;  // besides those the run sets itself
  double give_up_seconds = 600;          // the run stops here, done or not
  double measure_after = 2;              // latencies count from this long after every match started
};

struct LoadFigures {
  int started = 0;   // matches that got their Start
  int ended = 0;     // matches whose two devices got the server's Result
  int matched = 0;   // of those, the ones whose result and frames are the recorded match's
  double seconds = 0;          // from the first room to the last Result
  double play_seconds = 0;     // from the last Start to the last device's last frame (before the replays)
  std::vector<double> relay;   // a batch from one device's session to the other's, seconds
  std::vector<double> ping;    // a ping's round trip from a device of its own, seconds
  double server_cpu = 0;       // the server's CPU seconds over the run
  double server_cpu_play = 0;  // ... while the matches played, before their replays
  long rss_idle_kib = 0, rss_peak_kib = 0;
  long messages_to_server = 0, messages_from_server = 0;
  long bytes_to_server = 0, bytes_from_server = 0;
  std::string failure;  // the first device that failed, and why
  std::string server_log;
};

LoadFigures run_load(const RecordedMatch& match, const LoadOptions& options);

double quantile(std::vector<double> v, double q);

}  // namespace korv::online
