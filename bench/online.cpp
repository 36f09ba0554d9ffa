// The online server under load: N matches at once of bots that play a recorded match
// through a real korvinelda-server on a loopback port, each device at a person's pace (60
// frames a second, a batch every 3 frames, the input handed over every 10 seconds).
// Measured over a window once every match is under way: messages and bytes a second per
// match, the relay's latency (a batch sent by one device until the other has it) beside
// a ping's round trip under the same load, and the server's CPU and memory per match.
// Then the cost of the server's replay of a whole finished match.
//
//   bench_online [--matches N] [--seconds S]      (default 300 matches, 30 s)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "net/lockstep.h"
#include "net/versions.h"
#include "server/replay.h"
#include "support/load.h"
#include "support/online.h"

using namespace korv;
using online::Counting;
using online::Proc;
using online::read_proc;
using online::steady_seconds;

namespace {


double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  int matches = 300;
  double seconds = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--matches")) matches = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--seconds")) seconds = std::max(1.0, std::atof(argv[i + 1]));
  }
  std::printf("recording a match to play...\n");
  const online::RecordedMatch match = online::record_match(11);
  // The relay alone, as before the server kept its matches on disk (bench_load measures it
  // with its database); and nothing left in the user's own data folder.
  online::ServerProcess server(KORV_SERVER_BIN, {"--store", "memory", "--match-seed", "11", "--max-connections",
                                                 std::to_string(2 * matches + 16), "--max-rooms",
                                                 std::to_string(matches + 8)});
  if (!server.ok()) {
    std::fprintf(stderr, "bench_online: the server did not start\n%s", server.log().c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // its art painted, it sits idle
  const Proc idle = read_proc(server.pid());

  struct Pair {
    Counting *ta, *tb;
    std::unique_ptr<online::MatchBot> a, b;
  };
  std::vector<Pair> pairs(static_cast<std::size_t>(matches));
  std::map<std::pair<std::size_t, std::uint32_t>, double> in_flight;  // (match, first frame) -> sent
  std::vector<double> relay;
  bool measuring = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto ta = std::make_unique<Counting>(net::make_websocket_transport());
    auto tb = std::make_unique<Counting>(net::make_websocket_transport());
    pairs[i].ta = ta.get();
    pairs[i].tb = tb.get();
    pairs[i].a = std::make_unique<online::MatchBot>(match, "Ann", 1.0, 600, std::move(ta));
    pairs[i].b = std::make_unique<online::MatchBot>(match, "Bob", 1.0, 600, std::move(tb));
    for (online::MatchBot* bot : {pairs[i].a.get(), pairs[i].b.get()})
      bot->session().on_frames = [&, i](const net::Frames& f, bool sent) {
        const auto key = std::make_pair(i, f.first);
        if (sent) in_flight[key] = steady_seconds();
        else if (auto it = in_flight.find(key); it != in_flight.end()) {
          if (measuring) relay.push_back(steady_seconds() - it->second);
          in_flight.erase(it);
        }
      };
    pairs[i].a->create(server.url());
  }
  auto step_all = [&] {
    for (Pair& p : pairs) {
      p.a->step(steady_seconds());
      p.b->step(steady_seconds());
    }
  };
  // Rooms first, then the joins, then everyone plays.
  std::vector<bool> joined(pairs.size(), false);
  const double setup_deadline = steady_seconds() + 60;
  std::size_t started = 0;
  while (started < pairs.size() && steady_seconds() < setup_deadline) {
    started = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (!joined[i] && !pairs[i].a->session().code().empty()) {
        pairs[i].b->join(server.url(), pairs[i].a->session().code());
        joined[i] = true;
      }
      if (pairs[i].b->session().phase() == net::Session::Phase::Playing) ++started;
    }
    step_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("%zu of %d matches under way\n", started, matches);
  // A ping's round trip under the same load, from a device of its own.
  auto pinger = net::make_websocket_transport();
  pinger->connect(server.url());
  double ping_sent = 0;
  std::uint32_t token = 0;
  std::vector<double> ping;

  auto run_for = [&](double s) {
    const double until = steady_seconds() + s;
    while (steady_seconds() < until) {
      step_all();
      const double now = steady_seconds();
      if (pinger->state() == net::Transport::State::Open) {
        if (token == 0) {
          pinger->send(net::encode(net::ClientMessage{net::Hello{net::kProtocolVersion, net::kRulesVersion, "Ping"}}));
          token = 1;
        }
        std::string m;
        while (pinger->receive(m))
          if (auto d = net::decode_server(m); d.ok() && std::holds_alternative<net::Pong>(d.message) && measuring)
            ping.push_back(now - ping_sent);
        if (now - ping_sent > 0.05) {
          ping_sent = now;
          pinger->send(net::encode(net::ClientMessage{net::Ping{++token}}));
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };
  run_for(5);  // warm-up
  long sent0 = 0, recv0 = 0, sbytes0 = 0, rbytes0 = 0;
  for (Pair& p : pairs) {
    sent0 += p.ta->sent + p.tb->sent;
    recv0 += p.ta->received + p.tb->received;
    sbytes0 += p.ta->sent_bytes + p.tb->sent_bytes;
    rbytes0 += p.ta->received_bytes + p.tb->received_bytes;
  }
  const Proc before = read_proc(server.pid());
  const double t0 = steady_seconds();
  measuring = true;
  run_for(seconds);
  measuring = false;
  const double elapsed = steady_seconds() - t0;
  const Proc after = read_proc(server.pid());
  long sent = -sent0, recv = -recv0, sbytes = -sbytes0, rbytes = -rbytes0;
  int failed = 0;
  for (Pair& p : pairs) {
    sent += p.ta->sent + p.tb->sent;
    recv += p.ta->received + p.tb->received;
    sbytes += p.ta->sent_bytes + p.tb->sent_bytes;
    rbytes += p.ta->received_bytes + p.tb->received_bytes;
    failed += (p.a->session().phase() == net::Session::Phase::Failed) + (p.b->session().phase() == net::Session::Phase::Failed);
  }
  const double per_match_s = elapsed * static_cast<double>(started);
  std::printf("\n%zu matches for %.1f s (%d devices failed)\n", started, elapsed, failed);
  std::printf("per match: %.1f messages/s and %.0f bytes/s from the devices, %.1f messages/s and %.0f bytes/s to them\n",
              static_cast<double>(sent) / per_match_s, static_cast<double>(sbytes) / per_match_s,
              static_cast<double>(recv) / per_match_s, static_cast<double>(rbytes) / per_match_s);
  std::printf("relay latency (device to device): median %.2f ms, p99 %.2f ms over %zu batches\n",
              1000 * quantile(relay, 0.5), 1000 * quantile(relay, 0.99), relay.size());
  std::printf("ping round trip under load:        median %.2f ms, p99 %.2f ms over %zu pings\n",
              1000 * quantile(ping, 0.5), 1000 * quantile(ping, 0.99), ping.size());
  std::printf("server CPU: %.2f%% of a core in all, %.4f%% per match\n",
              100 * (after.cpu - before.cpu) / elapsed,
              100 * (after.cpu - before.cpu) / elapsed / static_cast<double>(std::max<std::size_t>(1, started)));
  std::printf("server memory: %ld KiB idle, %ld KiB with the matches: %.1f KiB per match\n", idle.rss_kib,
              after.rss_kib, static_cast<double>(after.rss_kib - idle.rss_kib) / static_cast<double>(std::max<std::size_t>(1, started)));
  pairs.clear();
  pinger.reset();
  server.stop();

  // The replay the server makes of every finished match.
  net::FrameBatcher log;
  for (std::uint32_t f = 0; f <= match.end_frame; ++f) log.add(f, match.frames[f]);
  server::ReplayJob job{match.seed, match.setup, log.flush(false), match.end_frame, *match.digests.rbegin()};
  server::warm_up_replays();
  const double r0 = steady_seconds();
  server::ReplayOutcome o = server::replay_match(job);
  const double r1 = steady_seconds() - r0;
  std::printf("replay of a whole match (%u frames, %d rounds): %.0f ms, %.0f frames/s%s\n", o.frames, o.rounds,
              1000 * r1, o.frames / r1, o.digest_agrees ? ", digest agrees" : ", DIGEST DIFFERS");
  return failed ? 1 : 0;
}
