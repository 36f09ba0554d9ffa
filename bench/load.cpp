// The online server under load: N matches at once through one korvinelda-server on a
// loopback port (its SQLite store by default), two bots a match, each a device with its own
// connection, all of them on a few threads of asynchronous transports. Every match plays to
// its end and must end as its offline replay does; the figures are the relay's latency
// beside a ping's, and the server's CPU and memory per match.
//
//   bench_load [--matches N] [--speed X] [--threads T] [--frames F] [--replay-threads R]
//              [--store memory|redis+unix://...] [--sweep N1,N2,...]
//
// --frames F: the left player gives up after frame F (shorter matches, the same load
// while they play). --sweep: one short run (F = a minute of play) per N, to find where one
// process stops keeping up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/load.h"

using namespace korv;
using online::quantile;

namespace {

void report(const online::LoadOptions& o, const online::LoadFigures& f, const online::RecordedMatch& m) {
  const std::uint32_t frames = o.frames ? o.frames + 1 : m.end_frame + 1;
  std::printf("\n%d matches at %.0fx a person's pace, %u frames each, %d threads of bots\n", o.matches, o.speed, frames,
              o.threads);
  std::printf("  started %d, ended %d, equal to the offline replay %d%s%s\n", f.started, f.ended, f.matched,
              f.failure.empty() ? "" : "; first failure: ", f.failure.c_str());
  std::printf("  play: %.1f s (a person's pace would take %.1f s), the whole run %.1f s\n", f.play_seconds,
              frames / 60.0 / o.speed, f.seconds);
  const double per = static_cast<double>(std::max(1, f.started));
  const double play = std::max(1e-9, f.play_seconds);
  std::printf("  per match: %.1f messages/s and %.0f bytes/s to the server, %.1f messages/s and %.0f bytes/s from it\n",
              static_cast<double>(f.messages_to_server) / per / f.seconds, static_cast<double>(f.bytes_to_server) / per / f.seconds,
              static_cast<double>(f.messages_from_server) / per / f.seconds,
              static_cast<double>(f.bytes_from_server) / per / f.seconds);
  std::printf("  relay, device to device: median %.2f ms, p99 %.2f ms, max %.2f ms over %zu batches\n",
              1000 * quantile(f.relay, 0.5), 1000 * quantile(f.relay, 0.99), 1000 * quantile(f.relay, 1.0), f.relay.size());
  std::printf("  ping round trip beside it: median %.2f ms, p99 %.2f ms over %zu pings\n", 1000 * quantile(f.ping, 0.5),
              1000 * quantile(f.ping, 0.99), f.ping.size());
  std::printf("  server CPU while they play: %.1f%% of a core, %.4f%% per match; the whole run %.1f s of CPU\n",
              100 * f.server_cpu_play / play, 100 * f.server_cpu_play / play / per, f.server_cpu);
  std::printf("  server memory: %ld KiB idle, %ld KiB at most: %.1f KiB per match\n", f.rss_idle_kib, f.rss_peak_kib,
              static_cast<double>(f.rss_peak_kib - f.rss_idle_kib) / per);
}

}  // namespace

int main(int argc, char** argv) {
  online::LoadOptions o;
  o.matches = 1000;
  o.threads = 4;
  std::vector<int> sweep;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--matches") o.matches = std::max(1, std::atoi(v.c_str()));
    else if (k == "--speed") o.speed = std::max(1.0, std::atof(v.c_str()));
    else if (k == "--threads") o.threads = std::max(1, std::atoi(v.c_str()));
    else if (k == "--frames") o.frames = static_cast<std::uint32_t>(std::atol(v.c_str()));
    else if (k == "--replay-threads") o.server_args.insert(o.server_args.end(), {"--replay-threads", v});
    else if (k == "--store") o.server_args.insert(o.server_args.end(), {"--store", v});
    else if (k == "--sweep") {
      std::istringstream in(v);
      for (std::string n; std::getline(in, n, ',');) sweep.push_back(std::atoi(n.c_str()));
    } else {
      std::fprintf(stderr, "bench_load: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  std::printf("recording a match to play...\n");
  const online::RecordedMatch& match = online::recorded_match(online::kMatchSeed);
  if (sweep.empty()) {
    const online::LoadFigures f = online::run_load(match, o);
    report(o, f, match);
    if (f.matched != o.matches) {
      std::fprintf(stderr, "%s", f.server_log.substr(f.server_log.size() > 4000 ? f.server_log.size() - 4000 : 0).c_str());
      return 1;
    }
    return 0;
  }
  if (!o.frames) o.frames = static_cast<std::uint32_t>(60 * 60 * o.speed);  // a minute of play
  std::printf("\n| matches | relay median / p99 | ping median / p99 | server CPU | memory per match | kept up |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int n : sweep) {
    o.matches = n;
    const online::LoadFigures f = online::run_load(match, o);
    const double play = std::max(1e-9, f.play_seconds);
    const double pace = (o.frames + 1) / 60.0 / o.speed;
    const bool kept = f.matched == n && quantile(f.relay, 0.99) <= 0.020 && play < pace * 1.1;
    std::printf("| %d | %.2f / %.2f ms | %.2f / %.2f ms | %.0f%% of a core | %.1f KiB | %s (%d of %d ended equal, play %.1f s of %.1f) |\n",
                n, 1000 * quantile(f.relay, 0.5), 1000 * quantile(f.relay, 0.99), 1000 * quantile(f.ping, 0.5),
                1000 * quantile(f.ping, 0.99), 100 * f.server_cpu_play / play,
                static_cast<double>(f.rss_peak_kib - f.rss_idle_kib) / std::max(1, n), kept ? "yes" : "no", f.matched, n,
                play, pace);
    std::fflush(stdout);
  }
  return 0;
}
