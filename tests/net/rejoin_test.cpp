// A match that comes through lost connections: devices whose connection is cut come back
// by themselves; a device whose game was closed rejoins with the seat it kept and catches
// up; a player who never comes back loses; and two connections that claim one seat leave
// exactly one holding it.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "net/raw_client.h"
#include "net/session.h"
#include "support/online.h"
#include "support/proxy.h"

namespace korv::online {
namespace {

using net::Session;

// The result both devices were given is the recorded match's, frame for frame.
void expect_recorded_result(MatchBot& bot, const RecordedMatch& m) {
  ASSERT_TRUE(bot.session().result()) << bot.session().error();
  const net::Result& r = *bot.session().result();
  EXPECT_EQ(r.outcome, net::Outcome::Played);
  EXPECT_EQ(r.rounds, m.rounds);
  EXPECT_EQ(r.left_rounds, m.left_rounds);
  EXPECT_EQ(r.right_rounds, m.right_rounds);
  EXPECT_EQ(r.left_money, m.left_money);
  EXPECT_EQ(r.right_money, m.right_money);
  EXPECT_TRUE(bot.frames_matched());
}

struct Rejoin : ::testing::Test {
  static const RecordedMatch* match;
  static ServerProcess* server;  // gives an absent player two seconds
  static void SetUpTestSuite() {
    match = &recorded_match(kMatchSeed);
    server = new ServerProcess(KORV_SERVER_BIN, {"--store", "memory", "--speed", "1000", "--match-seed",
                                                 std::to_string(kMatchSeed), "--rejoin-time", "2"});
  }
  static void TearDownTestSuite() { delete server; }
  void SetUp() override { ASSERT_TRUE(server->ok()) << server->log(); }
};
const RecordedMatch* Rejoin::match = nullptr;
ServerProcess* Rejoin::server = nullptr;

// Every connection cut three times over the match, at moments where either side owns the
// input: both devices come back by themselves, send again what the cuts swallowed, and the
// match ends as recorded.
TEST_F(Rejoin, CutConnectionsComeBackAndTheMatchPlaysOn) {
  Proxy proxy({server->port()});
  MatchBot a(*match, "Ann", kBotSpeed), b(*match, "Bob", kBotSpeed);
  pair_up(a, b, proxy.url());
  std::vector<std::uint32_t> cuts = {4000, 14500, 26000};
  bool reconnected = false;
  ASSERT_TRUE(run_bots({&a, &b}, [&] {
    if (!cuts.empty() && a.played() >= cuts.front()) {
      cuts.erase(cuts.begin());
      proxy.reset_all();
    }
    reconnected = reconnected || a.session().reconnecting() || b.session().reconnecting();
  })) << server->log();
  EXPECT_TRUE(cuts.empty());
  EXPECT_TRUE(reconnected);
  expect_recorded_result(a, *match);
  expect_recorded_result(b, *match);
}

// Steps `fn` until it says so or `seconds` pass.
// Plays `a` and `b` until `b` is past `frame`, then closes b's game, keeping its seat as
// the game keeps it on disk; `a` is told its opponent is away.
std::string close_game_at(MatchBot& a, std::unique_ptr<MatchBot>& b, std::uint32_t frame) {
  EXPECT_TRUE(until([&] {
    a.step(steady_seconds());
    b->step(steady_seconds());
    return b->played() > frame;
  }, 30));
  const std::string kept = net::seat_text(b->session().seat());
  b.reset();
  EXPECT_TRUE(until([&] {
    a.step(steady_seconds());
    return !a.session().peer_away().empty();
  }, 10));
  EXPECT_EQ(a.session().peer_away(), "Bob");
  return kept;
}

// A device's game is closed mid-match and opened again: it rejoins with the seat it kept,
// plays the match headless from frame 0 at full speed, and plays on; the other device was
// told it left, and that it is back.
TEST_F(Rejoin, AClosedGameRejoinsCatchesUpAndPlaysOn) {
  MatchBot a(*match, "Ann", kBotSpeed);
  auto b = std::make_unique<MatchBot>(*match, "Bob", kBotSpeed);
  pair_up(a, *b, server->url());
  const std::string kept = close_game_at(a, b, 12000);
  net::Seat seat;
  ASSERT_TRUE(net::parse_seat(kept, seat)) << kept;
  MatchBot again(*match, "Bob", kBotSpeed);
  again.rejoin(server->url(), seat);
  ASSERT_TRUE(run_bots({&a, &again})) << server->log();
  EXPECT_GE(again.caught_up(), 12000u);
  EXPECT_TRUE(a.saw_back());
  expect_recorded_result(a, *match);
  expect_recorded_result(again, *match);
}

// A player who does not come back in time loses the match: the other is told and wins it,
// and the one who comes back too late hears how it ended.
TEST_F(Rejoin, APlayerWhoDoesNotComeBackLoses) {
  MatchBot a(*match, "Ann", kBotSpeed);
  auto b = std::make_unique<MatchBot>(*match, "Bob", kBotSpeed);
  pair_up(a, *b, server->url());
  net::Seat seat;
  ASSERT_TRUE(net::parse_seat(close_game_at(a, b, 3000), seat));
  EXPECT_GT(a.session().peer_wait(steady_seconds()), 0);
  ASSERT_TRUE(run_bots({&a}, {}, 20)) << server->log();
  ASSERT_TRUE(a.session().result()) << a.session().error();
  EXPECT_EQ(a.session().result()->outcome, net::Outcome::Abandoned);
  EXPECT_EQ(a.session().result()->winner, 1);
  EXPECT_GE(a.session().result()->frames, 3000u);
  EXPECT_EQ(a.session().peer_left(), "Bob did not come back in time");
  MatchBot late(*match, "Bob", kBotSpeed);
  late.rejoin(server->url(), seat);
  ASSERT_TRUE(run_bots({&late}, {}, 10));
  ASSERT_TRUE(late.session().result()) << late.session().error();
  EXPECT_EQ(late.session().result()->winner, 1);
}

// Connections that claim one seat: a newer one takes it from one still open; a late
// attempt of the same device session is refused; another session of the device (its game
// opened again) takes it; a wrong secret is told so. The other player sees none of it.
TEST_F(Rejoin, ClaimsOfOneSeatLeaveExactlyOneHolder) {
  const std::string url = server->url();
  Raw x(url), y(url);
  ASSERT_TRUE(Raw::pair(x, y));
  ASSERT_TRUE(y.last<net::Seat>());
  const net::Seat seat = *y.last<net::Seat>();
  auto claim = [&](Raw& r, std::uint64_t device, std::uint32_t attempt, net::Secret secret) {
    r.hello();
    r.say(net::Rejoin{seat.match, secret, device, attempt, 0});
  };
  Raw newer(url);
  claim(newer, 7, 2, seat.secret);
  ASSERT_TRUE(newer.wait([&] { return newer.count<net::Resume>() == 1; }));
  EXPECT_EQ(newer.last<net::Start>()->you, net::Side::Right);
  net::Error e = y.closed();
  EXPECT_EQ(e.code, net::ErrorCode::Replaced) << e.text;

  Raw late(url);
  claim(late, 7, 1, seat.secret);
  e = late.closed();
  EXPECT_EQ(e.code, net::ErrorCode::Replaced) << e.text;
  EXPECT_NE(e.text.find("newer connection"), std::string::npos) << e.text;
  EXPECT_FALSE(newer.is_closed());

  Raw reopened(url);
  claim(reopened, 8, 1, seat.secret);
  ASSERT_TRUE(reopened.wait([&] { return reopened.count<net::Resume>() == 1; }));
  EXPECT_EQ(newer.closed().code, net::ErrorCode::Replaced);

  Raw guess(url);
  net::Secret wrong = seat.secret;
  wrong[31] ^= 1;
  claim(guess, 9, 1, wrong);
  ASSERT_TRUE(guess.wait([&] { return guess.count<net::Error>() == 1; }));
  EXPECT_EQ(guess.last<net::Error>()->code, net::ErrorCode::NoSuchMatch);
  EXPECT_FALSE(guess.is_closed());

  x.pump();
  EXPECT_EQ(x.count<net::PeerAway>(), 0);
  EXPECT_EQ(x.count<net::PeerLeft>(), 0);
  EXPECT_FALSE(reopened.is_closed());
}

}  // namespace
}  // namespace korv::online
