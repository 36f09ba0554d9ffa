/*
 * Starts a server process, plays pairs of bots against each other through it and gathers latency,
 * traffic, CPU and memory figures. The calling thread samples the server through /proc while each
 * worker thread drives its own pairs on its own event loop, so a pair's state needs no lock. The
 * two sides meet only in a few atomics: workers count matches started and played and threads
 * finished, and the caller answers with the measuring and stop flags. The workers' totals are
 * added up only after they are joined.
 */
#include "support/load.h"

#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "net/versions.h"
#include "net_client/ws_client.h"

namespace korv::online {

namespace asio = boost::asio;

Proc read_proc(pid_t pid) {
  Proc p;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  if (line.empty()) return p;
  // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
  std::istringstream in(line.substr(line.rfind(')') + 2));
  std::string w;
  long ut = 0, st = 0;
  // The process id and command were cut off, so the first word here is field 3 and the count
  // starts there. Searching for the last parenthesis keeps this right for a command name with
  // spaces or parentheses in it.
  for (int i = 3; in >> w; ++i) {
    if (i == 14) ut = std::atol(w.c_str());
    if (i == 15) {
      st = std::atol(w.c_str());
      break;
    }
  }
  // Clock ticks to seconds: at 100 ticks a second, 250 user and 50 system ticks make 3.0.
  p.cpu = static_cast<double>(ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) p.rss_kib = std::atol(line.c_str() + 6);
  return p;
}

// Sorts its own copy and takes the value at index q times the size, rounded down. Of 10 values, q
// 0.5 gives index 5, the sixth smallest; q 1 would give index 10 and is held to 9, the largest. q
// must not be negative.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

namespace {


// ta and tb only borrow: the bots are handed the transports, so the counters are read before a and
// b are reset.
struct Pair {
  Counting *ta = nullptr, *tb = nullptr;
  std::unique_ptr<MatchBot> a, b;
  bool joined = false, started = false, played = false;
  std::map<std::uint32_t, double> in_flight;  // a batch's first frame -> when it was sent
};

// One thread's share of the matches, on its own loop.
struct Worker {
  // Declared first so that it is destroyed last, after the transports built on it. The 1 tells
  // asio that a single thread runs this loop.
  asio::io_context io{1};
  std::vector<Pair> pairs;
  std::vector<double> relay, ping;
  int ended = 0, matched = 0;
  long sent = 0, received = 0, sent_bytes = 0, received_bytes = 0;
  std::string failure;
  std::unique_ptr<net::Transport> pinger;
  double ping_sent = 0;
  std::uint32_t token = 0;
};

}  // namespace

LoadFigures run_load(const RecordedMatch& match, const LoadOptions& o) {
  LoadFigures fig;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("korv-load-" + std::to_string(getpid()) + "-" + std::to_string(o.matches));
  std::filesystem::remove_all(data);
  // Room for two devices a match plus spare for the pingers, one a worker: 100 matches allow 264
  // connections and 116 rooms.
  std::vector<std::string> args = {"--speed", std::to_string(o.speed), "--match-seed", std::to_string(match.seed),
                                   "--max-connections", std::to_string(2 * o.matches + 64), "--max-rooms",
                                   std::to_string(o.matches + 16), "--data", data.string(), "--reserve", "0"};
  args.insert(args.end(), o.server_args.begin(), o.server_args.end());
  ServerProcess server(KORV_SERVER_BIN, args);
  if (!server.ok()) {
    fig.failure = "the server did not start";
    fig.server_log = server.log();
    return fig;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // its art painted, it sits idle
  // The baseline: its CPU time is taken off the final reading, so starting up does not count
  // towards the run.
  const Proc idle = read_proc(server.pid());
  fig.rss_idle_kib = fig.rss_peak_kib = idle.rss_kib;

  const int threads = std::max(1, std::min(o.threads, o.matches));
  std::vector<std::unique_ptr<Worker>> workers;
  for (int t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>());
  for (int i = 0; i < o.matches; ++i) {
    Worker& w = *workers[static_cast<std::size_t>(i % threads)];
    // Every pair is in place before the threads start, because the callbacks keep references to
    // them; a vector that grew later would leave those dangling.
    w.pairs.emplace_back();
  }
  std::atomic<bool> measuring{false}, stop{false};
  std::atomic<int> started{0}, finished{0}, played{0};
  const std::string url = server.url();
  const double t0 = steady_seconds();
  auto work = [&](Worker& w) {
    // Without this, a poll that found no work would stop the loop, and later polls would do
    // nothing.
    auto guard = asio::make_work_guard(w.io);
    for (Pair& p : w.pairs) {
      auto ta = std::make_unique<Counting>(std::make_unique<net::AsioTransport>(w.io));
      auto tb = std::make_unique<Counting>(std::make_unique<net::AsioTransport>(w.io));
      p.ta = ta.get();
      p.tb = tb.get();
      p.a = std::make_unique<MatchBot>(match, "Ann", o.speed, 600, std::move(ta));
      p.b = std::make_unique<MatchBot>(match, "Bob", o.speed, 600, std::move(tb));
      p.a->leave_at = o.frames;
      for (MatchBot* bot : {p.a.get(), p.b.get()}) {
        bot->session().set_batch_frames(o.batch_frames);
        // Both bots' callbacks share the pair's map: sending notes the time under the batch's
        // first frame, and receiving takes it out again. Both ends read the same clock in one
        // process, so the difference is the delay itself. Entries are erased even while not
        // measuring, so batches that arrived do not pile up.
        bot->session().on_frames = [&w, &p, &measuring](const net::Frames& f, bool sent) {
          const double now = steady_seconds();
          if (sent) p.in_flight[f.first] = now;
          else if (auto it = p.in_flight.find(f.first); it != p.in_flight.end()) {
            if (measuring) w.relay.push_back(now - it->second);
            p.in_flight.erase(it);
          }
        };
      }
      p.a->create(url);
    }
    w.pinger = std::make_unique<net::AsioTransport>(w.io);
    w.pinger->connect(url);
    std::size_t done = 0;
    while (!stop && done < w.pairs.size()) {
      w.io.poll();
      const double now = steady_seconds();
      done = 0;
      for (Pair& p : w.pairs) {
        // The right player can join only once the server has given the left one's room its code,
        // which arrives some passes after create.
        if (!p.joined && !p.a->session().code().empty()) {
          p.b->join(url, p.a->session().code());
          p.joined = true;
        }
        p.a->step(now);
        p.b->step(now);
        if (!p.started && p.b->session().phase() == net::Session::Phase::Playing) {
          p.started = true;
          ++started;
        }
        // The one who leaves plays last; a match played out ends with both.
        const bool out = o.frames ? p.a->played_out() : p.a->played_out() && p.b->played_out();
        // A left device that is done without playing out counts too, so one such match does not
        // keep the played count short of the total.
        if (!p.played && p.started && (out || p.a->done())) {
          p.played = true;
          ++played;
        }
        if (p.a->done() && p.b->done()) ++done;
      }
      if (w.pinger->state() == net::Transport::State::Open) {
        // Token 0 means that the Hello has not gone out yet. It is sent once, before the first
        // ping, which then carries token 2.
        if (w.token == 0) {
          w.pinger->send(net::encode(net::ClientMessage{net::Hello{net::kProtocolVersion, net::kRulesVersion, "Ping"}}));
          w.token = 1;
        }
        std::string m;
        while (w.pinger->receive(m))
          if (auto d = net::decode_server(m); d.ok() && std::holds_alternative<net::Pong>(d.message) && measuring)
            w.ping.push_back(steady_seconds() - w.ping_sent);
        if (now - w.ping_sent > 0.05) {
          w.ping_sent = now;
          w.pinger->send(net::encode(net::ClientMessage{net::Ping{++w.token}}));
        }
      }
      // Keeps the thread from spinning; a message may wait this long to be read, which is part of
      // the latencies measured.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // How each match ended, and what went through.
    for (Pair& p : w.pairs) {
      const auto& ra = p.a->session().result();
      const auto& rb = p.b->session().result();
      for (MatchBot* bot : {p.a.get(), p.b.get()})
        if (w.failure.empty() && !bot->session().result())
          w.failure = std::string(net::phase_name(bot->session().phase())) + ": " + bot->session().error() +
                      (bot->session().stopped() ? bot->session().stopped()->text : "");
      // Counted before the check for results, so the traffic of failed matches is in the totals as
      // well.
      for (Counting* t : {p.ta, p.tb}) {
        w.sent += t->sent;
        w.received += t->received;
        w.sent_bytes += t->sent_bytes;
        w.received_bytes += t->received_bytes;
      }
      if (!ra || !rb) continue;
      ++w.ended;
      bool same = p.a->frames_matched() && p.b->frames_matched();
      for (const net::Result* r : {&*ra, &*rb}) {
        // When the left player gives up, both devices must report a forfeit won by player 2;
        // otherwise rounds and money must equal the recording's on both.
        if (o.frames) {
          same = same && r->outcome == net::Outcome::Forfeit && r->winner == 2;
        } else {
          same = same && r->outcome == net::Outcome::Played && r->rounds == match.rounds &&
                 r->left_rounds == match.left_rounds && r->right_rounds == match.right_rounds &&
                 r->left_money == match.left_money && r->right_money == match.right_money;
        }
      }
      w.matched += same;
    }
    ++finished;
    // The devices close, and their closes go out, before the loop stops.
    for (Pair& p : w.pairs) {
      p.a.reset();
      p.b.reset();
    }
    w.pinger.reset();
    // The work guard is still held, so the loop runs the whole 200 ms instead of returning when
    // idle.
    w.io.run_for(std::chrono::milliseconds(200));
  };
  std::vector<std::thread> pool;
  for (auto& w : workers) pool.emplace_back([&, wp = w.get()] { work(*wp); });

  double all_started = 0, all_played = 0;
  Proc at_start{}, at_played{};
  while (finished < threads) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double now = steady_seconds();
    const Proc p = read_proc(server.pid());
    // The peak is the highest of samples about 100 ms apart, so a shorter spike can be missed.
    fig.rss_peak_kib = std::max(fig.rss_peak_kib, p.rss_kib);
    if (!all_started && started == o.matches) {
      all_started = now;
      at_start = p;
    }
    if (all_started && !measuring && now - all_started > o.measure_after) measuring = true;
    if (all_started && !all_played && played == o.matches) {
      all_played = now;
      at_played = p;
      measuring = false;
    }
    // Workers leave their loops at the next pass and still add up their figures; a device without
    // a result by then is reported as a failure.
    if (now - t0 > o.give_up_seconds) stop = true;
  }
  for (std::thread& t : pool) t.join();
  const double t1 = steady_seconds();
  // Read before the server is stopped, as its /proc entry goes away with the process.
  const Proc end = read_proc(server.pid());
  fig.seconds = t1 - t0;
  fig.play_seconds = all_played && all_started ? all_played - all_started : 0;
  fig.server_cpu = end.cpu - idle.cpu;
  fig.server_cpu_play = at_played.cpu && at_start.cpu ? at_played.cpu - at_start.cpu : 0;
  fig.started = started;
  for (auto& w : workers) {
    fig.relay.insert(fig.relay.end(), w->relay.begin(), w->relay.end());
    fig.ping.insert(fig.ping.end(), w->ping.begin(), w->ping.end());
    fig.ended += w->ended;
    fig.matched += w->matched;
    fig.messages_to_server += w->sent;
    fig.messages_from_server += w->received;
    fig.bytes_to_server += w->sent_bytes;
    fig.bytes_from_server += w->received_bytes;
    // The first failure in worker order, which need not be the earliest in time.
    if (fig.failure.empty()) fig.failure = w->failure;
  }
  server.stop();
  fig.server_log = server.log();
  std::filesystem::remove_all(data);
  return fig;
}

}  // namespace korv::online
