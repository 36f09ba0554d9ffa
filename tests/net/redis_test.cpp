// Several server processes sharing one Redis: matches whose two devices sit on different
// processes play through; one process is killed mid-match, its devices reconnect to the
// others, and every match still ends as recorded, replayed by exactly one process. A
// process that stalls past its heartbeat is taken for dead: its device comes back for its
// seat once it runs again.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <memory>
#include <thread>

#include "support/online.h"
#include "support/redis_process.h"

namespace korv::online {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// `n` server processes sharing `redis`, playing the recorded match's seed up to 1000 times
// real time.
std::vector<std::unique_ptr<ServerProcess>> sharing(const RedisProcess& redis, int n) {
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int i = 0; i < n; ++i)
    servers.push_back(std::make_unique<ServerProcess>(
        KORV_SERVER_BIN, std::vector<std::string>{"--store", redis.url(), "--speed", "1000", "--match-seed", std::to_string(kMatchSeed)}));
  return servers;
}

TEST(Redis, MatchesAcrossThreeProcessesOutliveOneOfThem) {
  RedisProcess redis;
  ASSERT_TRUE(redis.ok()) << redis.error();
  const RecordedMatch& match = recorded_match(kMatchSeed);
  std::vector<std::unique_ptr<ServerProcess>> servers = sharing(redis, 3);
  for (auto& s : servers) ASSERT_TRUE(s->ok()) << s->log();
  bool dead[3] = {false, false, false};
  // A device connects first to its own process and, each time it reconnects, to the next
  // one that is up, as a balancer in front of them would send it.
  auto device = [&](const char* name, int home) {
    auto turn = std::make_shared<int>(home + 2);
    auto route = [&, turn] {
      do *turn = (*turn + 1) % 3;
      while (dead[*turn]);
      return servers[static_cast<std::size_t>(*turn)]->url();
    };
    return std::make_unique<MatchBot>(match, name, 500, 600, std::make_unique<RoutedTransport>(route));
  };
  struct Pair {
    std::unique_ptr<MatchBot> a, b;
  };
  std::vector<Pair> pairs;
  // Every pair plays the recorded match, whose players' names are part of it: Ann and Bob.
  pairs.push_back({device("Ann", 0), device("Bob", 1)});
  pairs.push_back({device("Ann", 1), device("Bob", 2)});
  pairs.push_back({device("Ann", 2), device("Bob", 0)});
  auto step = [&] {
    for (Pair& p : pairs) {
      p.a->step(steady_seconds());
      p.b->step(steady_seconds());
    }
  };
  // Where each device stands, should the matches not go on.
  auto standing = [&] {
    std::string s;
    for (Pair& p : pairs)
      for (MatchBot* bot : {p.a.get(), p.b.get()})
        s += "room " + bot->session().code() + ": " + std::to_string(bot->played()) + " frames played" +
             (bot->done() ? ", done" : "") + (bot->session().error().empty() ? "" : ", " + bot->session().error()) + "\n";
    return s;
  };
  for (Pair& p : pairs) p.a->create("");
  ASSERT_TRUE(until([&] {
    step();
    for (Pair& p : pairs)
      if (p.a->session().code().empty()) return false;
    return true;
  }, 90));
  for (Pair& p : pairs) p.b->join("", p.a->session().code());

  ASSERT_TRUE(until([&] { step(); return pairs[0].a->played() > 12000; }, 90))
      << standing() << servers[0]->log() << servers[1]->log() << servers[2]->log();
  servers[1]->kill_now();  // Bob's and Cy's process
  dead[1] = true;
  // A sanitized build beside other work once needed more than 90 s here (alone, the whole
  // test takes under a minute).
  ASSERT_TRUE(until([&] {
    step();
    for (Pair& p : pairs)
      if (!p.a->done() || !p.b->done()) return false;
    return true;
  }, 180)) << standing() << servers[0]->log() << servers[2]->log();

  std::string logs;
  for (auto& s : servers) logs += s->log();
  for (Pair& p : pairs)
    for (MatchBot* bot : {p.a.get(), p.b.get()}) {
      ASSERT_TRUE(bot->session().result()) << bot->session().error() << "\n" << logs;
      const net::Result& r = *bot->session().result();
      EXPECT_EQ(r.outcome, net::Outcome::Played);
      EXPECT_EQ(r.left_rounds, match.left_rounds);
      EXPECT_EQ(r.right_rounds, match.right_rounds);
      EXPECT_EQ(r.left_money, match.left_money);
      EXPECT_EQ(r.right_money, match.right_money);
      EXPECT_TRUE(bot->frames_matched());
    }
  for (Pair& p : pairs)  // one replay each, by whichever process finished it
    EXPECT_EQ(count(logs, "(room " + p.a->session().code() + ") ended: played"), 1u) << logs;
  EXPECT_GE(count(logs, "is back"), 2u) << logs;
}

TEST(Redis, AProcessTakenForDeadWhileItLivesGivesItsDeviceBackItsSeat) {
  RedisProcess redis;
  ASSERT_TRUE(redis.ok()) << redis.error();
  const RecordedMatch& match = recorded_match(kMatchSeed);
  std::vector<std::unique_ptr<ServerProcess>> servers = sharing(redis, 2);
  for (auto& s : servers) ASSERT_TRUE(s->ok()) << s->log();
  MatchBot ann(match, "Ann", kBotSpeed), bob(match, "Bob", kBotSpeed);
  auto step = [&] {
    ann.step(steady_seconds());
    bob.step(steady_seconds());
  };
  ann.create(servers[0]->url());
  ASSERT_TRUE(until([&] { step(); return !ann.session().code().empty(); }, 60));
  bob.join(servers[1]->url(), ann.session().code());
  ASSERT_TRUE(until([&] { step(); return ann.played() > 3000; }, 90)) << servers[0]->log() << servers[1]->log();
  // Ann's process stops, its heartbeat runs out and the other takes it for dead; then it
  // runs on, its connection to Ann still open, holding a seat that is no longer its own.
  ASSERT_EQ(kill(servers[0]->pid(), SIGSTOP), 0);
  const double stopped = steady_seconds();
  until([&] { step(); return steady_seconds() - stopped > 8; }, 10);
  ASSERT_EQ(kill(servers[0]->pid(), SIGCONT), 0);
  ASSERT_TRUE(until([&] { step(); return ann.done() && bob.done(); }, 120))
      << ann.played() << " / " << bob.played() << " frames played\n" << servers[0]->log() << servers[1]->log();
  for (MatchBot* bot : {&ann, &bob}) {
    ASSERT_TRUE(bot->session().result()) << bot->session().error();
    EXPECT_EQ(bot->session().result()->outcome, net::Outcome::Played);
    EXPECT_EQ(bot->session().result()->left_rounds, match.left_rounds);
    EXPECT_TRUE(bot->frames_matched());
  }
  EXPECT_NE(servers[0]->log().find("\"Ann\" is back"), std::string::npos) << servers[0]->log();
}

}  // namespace
}  // namespace korv::online
