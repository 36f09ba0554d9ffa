// The server's own store: killed mid-match (SIGKILL) and started again on the same data,
// then stopped and started again, the server takes up its matches where they stood; the
// devices come back by themselves and the match ends as it would have. A room that waited
// still waits, under its code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "net/session.h"
#include "support/online.h"

namespace korv::online {
namespace {

using net::Session;

TEST(Restart, TheServerTakesUpItsMatchesWhereTheyStood) {
  const RecordedMatch& match = recorded_match(kMatchSeed);
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("korv-restart-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  const std::vector<std::string> args = {"--data", data.string(), "--reserve", "1", "--speed", "1000",
                                         "--match-seed", std::to_string(kMatchSeed)};
  auto server = std::make_unique<ServerProcess>(KORV_SERVER_BIN, args);
  ASSERT_TRUE(server->ok()) << server->log();
  const std::string url = server->url();
  std::vector<std::string> again = args;
  again.insert(again.end(), {"--port", std::to_string(server->port())});

  MatchBot a(match, "Ann", 500), b(match, "Bob", 500), c(match, "Cy", 500);
  auto step = [&] {
    for (MatchBot* bot : {&a, &b, &c}) bot->step(steady_seconds());
  };
  a.create(url);
  c.create(url);
  ASSERT_TRUE(until([&] { step(); return !a.session().code().empty() && !c.session().code().empty(); }, 60));
  b.join(url, a.session().code());
  const std::string waiting = c.session().code();

  // Killed at once, mid-match; started again on the same data and port.
  ASSERT_TRUE(until([&] { step(); return a.played() > 12000; }, 60)) << server->log();
  server->kill_now();
  const std::string first_log = server->log();
  for (int i = 0; i < 200; ++i) step();  // the devices find the server gone; the owner plays on
  server = std::make_unique<ServerProcess>(KORV_SERVER_BIN, again);
  ASSERT_TRUE(server->ok()) << server->log();

  // Stopped as for an update, and started again.
  ASSERT_TRUE(until([&] { step(); return a.played() > 25000; }, 60)) << server->log();
  EXPECT_EQ(server->stop(), 0) << server->log();
  server = std::make_unique<ServerProcess>(KORV_SERVER_BIN, again);
  ASSERT_TRUE(server->ok()) << server->log();

  ASSERT_TRUE(until([&] { step(); return a.done() && b.done(); }, 60)) << server->log();
  for (MatchBot* bot : {&a, &b}) {
    ASSERT_TRUE(bot->session().result()) << bot->session().error() << "\n" << first_log << server->log();
    const net::Result& r = *bot->session().result();
    EXPECT_EQ(r.outcome, net::Outcome::Played);
    EXPECT_EQ(r.left_rounds, match.left_rounds);
    EXPECT_EQ(r.right_rounds, match.right_rounds);
    EXPECT_EQ(r.left_money, match.left_money);
    EXPECT_EQ(r.right_money, match.right_money);
    EXPECT_TRUE(bot->frames_matched());
  }
  EXPECT_NE(server->log().find("\"Ann\" is back"), std::string::npos) << server->log();

  // The room that waited through both restarts is still there, under its code.
  EXPECT_EQ(c.session().phase(), Session::Phase::Waiting) << c.session().error();
  EXPECT_EQ(c.session().code(), waiting);
  MatchBot d(match, "Dee", 500);
  d.join(server->url(), waiting);
  ASSERT_TRUE(until([&] {
    c.step(steady_seconds());
    d.step(steady_seconds());
    return c.session().phase() == Session::Phase::Playing && d.session().phase() == Session::Phase::Playing;
  }, 60)) << server->log();
  EXPECT_EQ(d.session().start().left.name, "Cy");
  server->stop();
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace korv::online
