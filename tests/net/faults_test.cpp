// Faults the network makes, scripted: connections reset at random moments across several
// matches at once, and a device whose connection stalls for 30 seconds while it has the
// turn. Every match still ends as recorded, its devices having played exactly each
// other's frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "support/online.h"
#include "support/proxy.h"

namespace korv::online {
namespace {

void expect_recorded(MatchBot& bot, const RecordedMatch& m) {
  ASSERT_TRUE(bot.session().result()) << bot.session().error();
  const net::Result& r = *bot.session().result();
  EXPECT_EQ(r.outcome, net::Outcome::Played);
  EXPECT_EQ(r.left_rounds, m.left_rounds);
  EXPECT_EQ(r.right_rounds, m.right_rounds);
  EXPECT_EQ(r.left_money, m.left_money);
  EXPECT_EQ(r.right_money, m.right_money);
  EXPECT_TRUE(bot.frames_matched());
}

TEST(Faults, ResetsAndAStallOfThirtySecondsLeaveEveryMatchWhole) {
  const RecordedMatch& match = recorded_match(kMatchSeed);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("korv-faults-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  ServerProcess server(KORV_SERVER_BIN, {"--data", data.string(), "--reserve", "0", "--speed", "1000", "--match-seed",
                                         std::to_string(kMatchSeed)});
  ASSERT_TRUE(server.ok()) << server.log();
  Proxy flaky({server.port()}), tunnel({server.port()});

  struct Pair {
    std::unique_ptr<MatchBot> a, b;
  };
  std::vector<Pair> pairs;
  // The stalled match plays slower, so that a busy machine still finds its moment to stall
  // (at 60 times real time, a sanitized build beside other work once stepped past it).
  for (int i = 0; i < 4; ++i) {
    const double speed = i == 3 ? 20 : 300;
    pairs.push_back({std::make_unique<MatchBot>(match, "Ann", speed), std::make_unique<MatchBot>(match, "Bob", speed)});
  }
  // The last match's devices go through a tunnel: its second connection (Bob's) stalls.
  auto url_of = [&](std::size_t i) { return i + 1 == pairs.size() ? tunnel.url() : flaky.url(); };
  auto step = [&] {
    for (Pair& p : pairs) {
      p.a->step(steady_seconds());
      p.b->step(steady_seconds());
    }
  };
  auto until = [&](const std::function<bool()>& fn, double seconds) {
    const double give_up = steady_seconds() + seconds;
    while (steady_seconds() < give_up) {
      step();
      if (fn()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].a->create(url_of(i));
    ASSERT_TRUE(until([&] { return !pairs[i].a->session().code().empty(); }, 10));
    pairs[i].b->join(url_of(i), pairs[i].a->session().code());
  }

  Pair& stalled = pairs.back();
  bool stall_done = false;
  std::mt19937 rng(20);
  double next_reset = steady_seconds() + 0.05;
  int resets = 0;
  ASSERT_TRUE(until([&] {
    // Bob owns frames 600 .. 1199: his connection stalls there, the match waits for him.
    if (!stall_done && stalled.b->played() >= 700 && stalled.b->played() < 1100) {
      tunnel.stall(1, 30);
      stall_done = true;
    }
    // Now and then one of the other matches' connections is cut, both ways, with a reset.
    if (resets < 24 && steady_seconds() > next_reset) {
      next_reset = steady_seconds() + std::uniform_real_distribution<double>(0.02, 0.3)(rng);
      flaky.reset_one_of(rng());
      ++resets;
    }
    for (Pair& p : pairs)
      if (!p.a->done() || !p.b->done()) return false;
    return true;
  }, 120)) << [&] {
    std::string s;
    for (Pair& p : pairs)
      for (MatchBot* b : {p.a.get(), p.b.get()})
        s += std::string(net::phase_name(b->session().phase())) + " played " + std::to_string(b->played()) +
             " next " + std::to_string(b->session().next_frame()) + " waiting " +
             std::to_string(b->session().frames_waiting()) + (b->session().reconnecting() ? " reconnecting" : "") +
             " owner " + std::to_string(static_cast<int>(b->session().owner())) + " " + b->session().error() + "\n";
    return s + server.log();
  }();
  EXPECT_TRUE(stall_done);
  for (Pair& p : pairs) {
    expect_recorded(*p.a, match);
    expect_recorded(*p.b, match);
  }
  server.stop();
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace korv::online
