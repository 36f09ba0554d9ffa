// Hostile devices against a real korvinelda-server on a loopback port, while honest ones
// play matches through it: connections that say hello and then send mutated, truncated,
// extended, retyped or random messages, or honest messages out of turn. Build it with the
// sanitizers (the asan preset) so that the server it starts is sanitized too:
//
//   cmake --preset asan && cmake --build --preset asan --target bench_fuzz korvinelda-server
//   ./build/asan/bench/bench_fuzz [--messages N] [--seed S] [--server PATH]
//
// It checks that every connection the server closes was told why (an Error first, its text
// the close's reason too), that every message the protocol's own decoder refuses closes its
// connection as malformed, that the honest matches all end as their offline replay does,
// and that the server stops cleanly with nothing from the sanitizers in its log.
#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/protocol.h"
#include "net/versions.h"
#include "net_client/ws_client.h"
#include "support/online.h"

using namespace korv;

namespace {

using Rng = std::mt19937_64;

int below(Rng& rng, int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }

std::string random_text(Rng& rng, int max_bytes) {
  std::string s;
  const int n = below(rng, max_bytes + 1);
  for (int i = 0; i < n; ++i) s += static_cast<char>(below(rng, 4) ? 'a' + below(rng, 26) : below(rng, 256));
  return s;
}

InputState random_input(Rng& rng) {
  InputState s;
  s.x = below(rng, 8) ? below(rng, 800) : std::uniform_real_distribution<double>(-2e5, 2e5)(rng);
  s.y = below(rng, 480);
  s.pressed = below(rng, 2);
  s.held = below(rng, 2);
  s.released = below(rng, 2);
  for (auto* keys : {&s.down, &s.key_pressed, &s.key_released})
    for (auto& k : *keys) k = below(rng, 10) == 0;
  for (auto* pad : {&s.pad, &s.pad_pressed, &s.pad_released})
    for (auto& b : *pad) b = below(rng, 10) == 0;
  s.any_key = below(rng, 2);
  s.typed = below(rng, 4) ? "" : random_text(rng, 8);
  s.backspaces = below(rng, 4);
  s.stick_x = below(rng, 65536) - 32768;
  s.stick_y = below(rng, 65536) - 32768;
  return s;
}

std::string random_code(Rng& rng) {
  std::string c;
  for (int i = 0; i < net::kCodeLength; ++i)
    c += net::kCodeAlphabet[static_cast<std::size_t>(below(rng, static_cast<int>(net::kCodeAlphabet.size())))];
  return c;
}

// A message a device could send, its fields anywhere in their ranges (or, now and then,
// outside them).
net::ClientMessage random_message(Rng& rng) {
  switch (below(rng, 9)) {
    case 0: return net::Hello{net::kProtocolVersion, net::kRulesVersion, "Mallory"};
    case 1: return net::CreateRoom{static_cast<std::uint8_t>(below(rng, 2) ? 3 : below(rng, 40)),
                                   static_cast<std::uint8_t>(below(rng, 3)), static_cast<std::uint8_t>(below(rng, 6))};
    case 2: return net::JoinRoom{random_code(rng), static_cast<std::uint8_t>(below(rng, 5))};
    case 3: {
      net::Frames f;
      f.first = below(rng, 2) ? 0 : static_cast<std::uint32_t>(rng());
      f.count = static_cast<std::uint16_t>(1 + below(rng, 60));
      f.handover = below(rng, 2);
      std::uint16_t at = 0;
      do {
        f.changes.push_back({at, random_input(rng)});
        at = static_cast<std::uint16_t>(at + 1 + below(rng, 20));
      } while (at < f.count && below(rng, 3));
      return f;
    }
    case 4: return net::Digest{static_cast<std::uint32_t>(60 * below(rng, 100)), rng()};
    case 5: return net::End{static_cast<std::uint32_t>(below(rng, 40000))};
    case 6: return net::Leave{};
    case 7: return net::Ping{static_cast<std::uint32_t>(rng())};
    default: {
      net::Rejoin r;
      r.match = 1 + static_cast<std::uint64_t>(below(rng, 50));
      for (auto& b : r.secret) b = static_cast<std::uint8_t>(rng());
      r.device = rng();
      r.attempt = static_cast<std::uint32_t>(below(rng, 10));
      r.have = static_cast<std::uint32_t>(below(rng, 5000));
      return r;
    }
  }
}

// One of the ways a message goes wrong on the way.
std::string mutate(std::string m, Rng& rng) {
  const int ways = 1 + below(rng, 3);
  for (int w = 0; w < ways; ++w) {
    switch (below(rng, 8)) {
      case 0:  // a bit flipped
        if (!m.empty()) m[static_cast<std::size_t>(below(rng, static_cast<int>(m.size())))] ^= static_cast<char>(1 << below(rng, 8));
        break;
      case 1:  // a byte replaced
        if (!m.empty()) m[static_cast<std::size_t>(below(rng, static_cast<int>(m.size())))] = static_cast<char>(rng());
        break;
      case 2:  // cut short
        m.resize(static_cast<std::size_t>(below(rng, static_cast<int>(m.size()) + 1)));
        break;
      case 3:  // more after the end
        m += random_text(rng, 16);
        break;
      case 4:  // another type
        if (!m.empty()) m[0] = static_cast<char>(below(rng, 3) ? 1 + below(rng, 9) : below(rng, 256));
        break;
      case 5:  // bytes inserted in the middle
        m.insert(static_cast<std::size_t>(below(rng, static_cast<int>(m.size()) + 1)), random_text(rng, 8));
        break;
      case 6:  // a length or count byte at its extremes
        if (m.size() > 1) m[1 + static_cast<std::size_t>(below(rng, static_cast<int>(m.size()) - 1))] = below(rng, 2) ? '\xff' : '\0';
        break;
      default:  // all noise
        m = random_text(rng, below(rng, 20) ? 64 : static_cast<int>(net::kMaxMessageBytes) + 64);
        break;
    }
  }
  return m;
}

// A hostile device: a hello (usually a right one), honest messages in any order, and
// perhaps one the decoder refuses, after which nothing more is sent.
struct Probe {
  std::unique_ptr<net::AsioTransport> t;
  std::vector<std::string> plan;
  std::size_t sent = 0;
  bool bad_sent = false;      // the last of the plan is refused by the decoder
  bool got_error = false;     // the server said why before closing
  bool closed = false;
  double done_at = 0;         // all of the plan sent, then: wait for the close (or stop)
};

struct Figures {
  long messages = 0, bad = 0, connections = 0, closed_by_server = 0;
  long closed_without_reason = 0, bad_left_open = 0;
  int matches = 0, matches_equal = 0;
  std::string first_fault;
};

void plan(Probe& p, Rng& rng) {
  if (below(rng, 20) == 0) {  // no hello at all, or a wrong one
    p.plan.push_back(net::encode(net::ClientMessage{net::Hello{static_cast<std::uint16_t>(below(rng, 5)),
                                                               static_cast<std::uint32_t>(rng()), random_text(rng, 20)}}));
  } else {
    p.plan.push_back(net::encode(net::ClientMessage{net::Hello{net::kProtocolVersion, net::kRulesVersion, "Mallory"}}));
  }
  const int n = 1 + below(rng, 24);
  for (int i = 0; i < n; ++i) {
    std::string m = net::encode(random_message(rng));
    if (below(rng, 3) == 0) m = mutate(std::move(m), rng);
    p.plan.push_back(m);
    if (!net::decode_client(m).ok()) {  // the server closes here: nothing more to send
      p.bad_sent = true;
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long target = 100000;
  std::uint64_t seed = 1;
  std::string binary = KORV_SERVER_BIN;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--messages") target = std::max(1L, std::atol(v.c_str()));
    else if (k == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (k == "--server") binary = v;
    else {
      std::fprintf(stderr, "bench_fuzz: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  const online::RecordedMatch& match = online::recorded_match(online::kMatchSeed);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("korv-fuzz-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  online::ServerProcess server(binary, {"--data", data.string(), "--reserve", "0", "--speed", "1000", "--match-seed",
                                        std::to_string(online::kMatchSeed), "--max-connections", "2000"});
  if (!server.ok()) {
    std::fprintf(stderr, "bench_fuzz: the server did not start\n%s", server.log().c_str());
    return 1;
  }
  const std::string url = server.url();
  boost::asio::io_context io;
  Rng rng(seed);
  Figures fig;
  auto fault = [&](const std::string& what) {
    if (fig.first_fault.empty()) fig.first_fault = what;
  };

  // The honest matches, one after another, on the same loop.
  std::unique_ptr<online::MatchBot> ann, bob;
  bool joined = false;
  auto new_match = [&] {
    ann = std::make_unique<online::MatchBot>(match, "Ann", 300, 600, std::make_unique<net::AsioTransport>(io));
    bob = std::make_unique<online::MatchBot>(match, "Bob", 300, 600, std::make_unique<net::AsioTransport>(io));
    ann->create(url);
    joined = false;
  };
  auto match_over = [&] {
    ++fig.matches;
    bool equal = true;
    for (online::MatchBot* b : {ann.get(), bob.get()}) {
      const auto& r = b->session().result();
      equal = equal && r && r->outcome == net::Outcome::Played && r->left_rounds == match.left_rounds &&
              r->right_rounds == match.right_rounds && r->left_money == match.left_money &&
              r->right_money == match.right_money && b->frames_matched();
      if (!r) fault(std::string("an honest device's match ended without a result: ") + b->session().error());
    }
    fig.matches_equal += equal;
    if (!equal) fault("an honest match did not end as its offline replay");
  };
  new_match();

  constexpr std::size_t kProbes = 48;
  std::vector<Probe> probes(kProbes);
  auto finish = [&](Probe& p) {
    if (p.t) {
      if (p.closed && !p.got_error) {
        ++fig.closed_without_reason;
        fault("a connection closed without a reason: " + p.t->error());
      }
      if (p.bad_sent && !p.closed) {
        ++fig.bad_left_open;
        fault("a malformed message left its connection open");
      }
    }
    p = Probe{};
  };
  const double t0 = online::steady_seconds();
  double last_report = t0;
  bool stopping = false;
  while (true) {
    io.poll();
    const double now = online::steady_seconds();
    if (fig.messages >= target) stopping = true;
    for (Probe& p : probes) {
      if (!p.t) {
        if (stopping) continue;
        p.t = std::make_unique<net::AsioTransport>(io);
        p.t->connect(url);
        plan(p, rng);
        ++fig.connections;
        continue;
      }
      std::string m;
      while (p.t->receive(m)) {
        net::DecodedServer d = net::decode_server(m);
        if (!d.ok()) fault("the server sent " + d.error);
        else if (std::holds_alternative<net::Error>(d.message)) p.got_error = true;
      }
      const auto st = p.t->state();
      if (st == net::Transport::State::Closed) {
        if (!p.closed) {
          p.closed = true;
          ++fig.closed_by_server;
        }
        finish(p);
        continue;
      }
      if (st != net::Transport::State::Open) continue;
      while (p.sent < p.plan.size()) {
        p.t->send(p.plan[p.sent]);
        ++p.sent;
        ++fig.messages;
        if (p.sent == p.plan.size() && p.bad_sent) ++fig.bad;
      }
      if (p.done_at == 0) p.done_at = now;
      // A connection that broke no rule is closed from this side after a moment; one that
      // sent a malformed message must be closed by the server well within it.
      if (now - p.done_at > (p.bad_sent ? 3.0 : 0.05)) {
        if (!p.bad_sent) p.t.reset();
        finish(p);
      }
    }
    if (!joined && !ann->session().code().empty()) {
      bob->join(url, ann->session().code());
      joined = true;
    }
    ann->step(now);
    bob->step(now);
    if (ann->done() && bob->done()) {
      match_over();
      if (!stopping) new_match();
    }
    bool idle = stopping && ann->done() && bob->done();
    for (Probe& p : probes) idle = idle && !p.t;
    if (idle) break;
    if (now - last_report > 5) {
      last_report = now;
      std::fprintf(stderr, "  %ld messages, %ld connections, %d matches\n", fig.messages, fig.connections, fig.matches);
    }
    if (now - t0 > 3600) {
      fault("gave up after an hour");
      break;
    }
    usleep(200);
  }
  const double seconds = online::steady_seconds() - t0;
  const int status = server.stop();
  const std::string& log = server.log();
  const bool sanitizers = log.find("AddressSanitizer") != std::string::npos ||
                          log.find("LeakSanitizer") != std::string::npos || log.find("runtime error:") != std::string::npos;
  std::filesystem::remove_all(data);
  std::printf("%ld messages (%ld the decoder refuses) on %ld connections in %.0f s; %ld closed by the server, "
              "%ld of them without a reason; %ld malformed left open\n",
              fig.messages, fig.bad, fig.connections, seconds, fig.closed_by_server, fig.closed_without_reason,
              fig.bad_left_open);
  std::printf("honest matches beside them: %d, %d ended as their offline replay\n", fig.matches, fig.matches_equal);
  std::printf("the server stopped with status %d; sanitizers in its log: %s\n", status, sanitizers ? "yes" : "none");
  if (!fig.first_fault.empty()) std::printf("first fault: %s\n", fig.first_fault.c_str());
  const bool ok = fig.first_fault.empty() && !sanitizers && status == 0 && fig.matches > 0 &&
                  fig.matches == fig.matches_equal;
  if (!ok) {
    std::fprintf(stderr, "%s", log.substr(log.size() > 6000 ? log.size() - 6000 : 0).c_str());
    return 1;
  }
  return 0;
}
