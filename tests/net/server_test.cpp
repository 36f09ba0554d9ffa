// korvinelda-server on a loopback port, started and stopped by the tests: whole matches
// through it, the server's own replay of them, a match that goes out of step, bad clients
// shown the door while a match next to them plays on, and the browser build over HTTP.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "net/lockstep.h"
#include "net/versions.h"
#include "server/replay.h"
#include "net/raw_client.h"
#include "support/online.h"

namespace korv::online {
namespace {

using net::Session;
constexpr double kServerSpeed = 1000;

struct Online : ::testing::Test {
  static const RecordedMatch* match;
  static ServerProcess* server;
  static std::filesystem::path web;

  static void SetUpTestSuite() {
    match = &recorded_match(kMatchSeed);
    web = std::filesystem::temp_directory_path() / ("korv-online-web-" + std::to_string(getpid()));
    std::filesystem::create_directories(web);
    std::ofstream(web / "index.html") << "<!doctype html><title>Korvinelda</title>";
    std::ofstream(web / "index.wasm") << "plain wasm";
    std::ofstream(web / "index.wasm.br") << "brotli wasm";
    std::ofstream(web.parent_path() / "korv-secret.txt") << "secret";
    server = new ServerProcess(KORV_SERVER_BIN, {"--store", "memory", "--speed", std::to_string(kServerSpeed),
                                                 "--match-seed", std::to_string(kMatchSeed), "--web", web.string(), "--idle",
                                                 "20"});
  }
  static void TearDownTestSuite() {
    delete server;
    std::filesystem::remove_all(web);
    std::filesystem::remove(web.parent_path() / "korv-secret.txt");
  }
  void SetUp() override { ASSERT_TRUE(server->ok()) << server->log(); }
};
const RecordedMatch* Online::match = nullptr;
ServerProcess* Online::server = nullptr;
std::filesystem::path Online::web;

// The server's replay, without the network: the log as the devices streamed it gives the
// recorded match's result and the devices' digest; one frame changed, and it does not.
TEST_F(Online, TheServersReplayFindsTheRecordedResult) {
  net::FrameBatcher out;
  for (std::uint32_t f = 0; f <= match->end_frame; ++f) out.add(f, match->frames[f]);
  server::ReplayJob job{kMatchSeed, match->setup, out.flush(false), match->end_frame, *match->digests.rbegin()};
  server::ReplayOutcome r = server::replay_match(job);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(r.match_ended);
  EXPECT_EQ(r.rounds, match->rounds);
  EXPECT_EQ(r.left_rounds, match->left_rounds);
  EXPECT_EQ(r.right_rounds, match->right_rounds);
  EXPECT_EQ(r.left_money, match->left_money);
  EXPECT_EQ(r.right_money, match->right_money);
  EXPECT_TRUE(r.digest_checked && r.digest_agrees);

  // A battle tap dropped from the log: the replay no longer agrees with the devices.
  net::FrameBatcher forged;
  bool dropped = false;
  for (std::uint32_t f = 0; f <= match->end_frame; ++f) {
    InputState s = match->frames[f];
    if (!dropped && f > match->end_frame / 2 && s.pressed) {
      s.pressed = s.released = false;
      dropped = true;
    }
    forged.add(f, s);
  }
  job.batches = forged.flush(false);
  r = server::replay_match(job);
  EXPECT_FALSE(r.digest_agrees);
}

// Two devices play the recorded match through the server, handing the input back and forth
// every 600 frames: each plays exactly the other's frames, and both get the result the
// server's replay found, which is the recorded one.
TEST_F(Online, TwoDevicesPlayAWholeMatch) {
  MatchBot a(*match, "Ann", kBotSpeed), b(*match, "Bob", kBotSpeed);
  a.session().set_batch_frames(60);
  b.session().set_batch_frames(60);
  pair_up(a, b, server->url());
  ASSERT_TRUE(run_bots({&a, &b})) << a.session().error() << " / " << b.session().error() << "\n" << server->log();
  for (MatchBot* bot : {&a, &b}) {
    ASSERT_EQ(bot->session().phase(), Session::Phase::Over) << bot->session().error() << server->log();
    ASSERT_TRUE(bot->session().result()) << server->log();
    const net::Result& r = *bot->session().result();
    EXPECT_EQ(r.outcome, net::Outcome::Played);
    EXPECT_EQ(r.rounds, match->rounds);
    EXPECT_EQ(r.left_rounds, match->left_rounds);
    EXPECT_EQ(r.right_rounds, match->right_rounds);
    EXPECT_EQ(r.left_money, match->left_money);
    EXPECT_EQ(r.right_money, match->right_money);
    EXPECT_TRUE(bot->frames_matched());
  }
  EXPECT_EQ(a.session().start().you, net::Side::Left);
  EXPECT_EQ(b.session().start().left.name, "Ann");
  EXPECT_EQ(b.session().start().seed, kMatchSeed);
  // The server writes its line once it has told the devices.
  const std::string line = "(room " + a.session().code() + ") ended: played";
  const double give_up = steady_seconds() + 10;
  while (server->log().find(line) == std::string::npos && steady_seconds() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(server->log().find(line), std::string::npos) << server->log();
  EXPECT_NE(server->log().find("digests agree"), std::string::npos);
}

// One device's match log differs at frame 1200: both devices are stopped, told the frame.
TEST_F(Online, ADigestMismatchStopsBothDevices) {
  MatchBot a(*match, "Ann", kBotSpeed), b(*match, "Bob", kBotSpeed);
  b.corrupt_digest_at = 1200;
  pair_up(a, b, server->url());
  ASSERT_TRUE(run_bots({&a, &b})) << server->log();
  for (MatchBot* bot : {&a, &b}) {
    ASSERT_TRUE(bot->session().stopped()) << bot->session().error();
    EXPECT_EQ(bot->session().stopped()->reason, net::StopReason::OutOfStep);
    EXPECT_EQ(bot->session().stopped()->frame, 1200u);
    EXPECT_NE(bot->session().stopped()->text.find("frame 1200"), std::string::npos);
    EXPECT_LT(bot->played(), match->end_frame / 2);  // stopped there, not played on
  }
}

// The devices' matches pass the turn at different frames: the one that sees it first
// stops, naming the frame, and gives the match up; the other is told it left.
TEST_F(Online, DevicesThatDisagreeWhoseTurnItIsStop) {
  MatchBot a(*match, "Ann", kBotSpeed, 700), b(*match, "Bob", kBotSpeed, 600);
  pair_up(a, b, server->url());
  ASSERT_TRUE(run_bots({&a, &b})) << server->log();
  EXPECT_EQ(b.session().phase(), Session::Phase::Failed);
  EXPECT_NE(b.session().error().find("out of step at frame 599"), std::string::npos) << b.session().error();
  ASSERT_TRUE(a.session().result()) << a.session().error();
  EXPECT_EQ(a.session().result()->outcome, net::Outcome::Forfeit);
  EXPECT_NE(a.session().peer_left().find("Bob left"), std::string::npos);
}

// A device that gives up mid-match loses it; the other is told and wins.
TEST_F(Online, LeavingGivesTheMatchToTheOther) {
  MatchBot a(*match, "Ann", kBotSpeed), b(*match, "Bob", kBotSpeed);
  a.leave_at = 700;
  pair_up(a, b, server->url());
  ASSERT_TRUE(run_bots({&a, &b})) << server->log();
  ASSERT_TRUE(b.session().result());
  EXPECT_EQ(b.session().result()->outcome, net::Outcome::Forfeit);
  EXPECT_EQ(b.session().result()->winner, 2);
  EXPECT_EQ(b.session().peer_left(), "Ann left the match");
  ASSERT_TRUE(a.session().result());
  EXPECT_EQ(a.session().result()->winner, 2);
}

// Frames a device sent before it heard that the other gave up are no fault of its own: its
// connection stays, and it may make another room.
TEST_F(Online, FramesInFlightAtAMatchsEndAreForgiven) {
  Raw x(server->url()), y(server->url());
  ASSERT_TRUE(Raw::pair(x, y));
  y.say(net::Leave{});
  ASSERT_TRUE(x.wait([&] { return x.count<net::Result>() == 1; }));
  x.say(net::Frames{0, 3, false, {{0, {}}}});
  x.say(net::Digest{60, 1});
  x.say(net::CreateRoom{5, 1, 0});
  EXPECT_TRUE(x.wait([&] { return x.count<net::RoomCreated>() == 2; }));  // its second room
  EXPECT_FALSE(x.is_closed()) << x.t->error();
}

// Malformed, oversized, out-of-turn, flooding, wrong versions, guessed codes: each such
// connection is closed with a reason, while a match on the same server plays to its end.
TEST_F(Online, BadClientsAreClosedWithAReasonAndOthersPlayOn) {
  MatchBot a(*match, "Ann", kBotSpeed), b(*match, "Bob", kBotSpeed);
  a.session().set_batch_frames(60);
  b.session().set_batch_frames(60);
  pair_up(a, b, server->url());
  auto play_a_little = [&] {
    for (int i = 0; i < 20; ++i) {
      a.step(steady_seconds());
      b.step(steady_seconds());
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };
  const std::string url = server->url();
  struct Case {
    const char* what;
    std::function<void(Raw&)> act;
    net::ErrorCode code;
    const char* reason;
  } cases[] = {
      {"malformed", [](Raw& r) { r.hello(); r.t->send(std::string("\x04\x01", 2)); }, net::ErrorCode::Malformed,
       "malformed"},
      {"oversized", [](Raw& r) { r.hello(); r.t->send(std::string(1, '\x08') + std::string(20000, 'x')); },
       net::ErrorCode::Malformed, "size limit"},
      {"old protocol", [](Raw& r) { r.hello(net::kProtocolVersion + 1); }, net::ErrorCode::Version, "protocol"},
      {"other rules", [](Raw& r) { r.hello(net::kProtocolVersion, net::kRulesVersion + 1); }, net::ErrorCode::Version,
       "rules"},
      {"no hello", [](Raw& r) { r.say(net::CreateRoom{3, 0, 0}); }, net::ErrorCode::OutOfTurn, "hello"},
      {"frames outside a match", [](Raw& r) { r.hello(); r.say(net::Frames{0, 1, false, {{0, {}}}}); },
       net::ErrorCode::OutOfTurn, "outside a match"},
      {"guessing codes",
       [](Raw& r) {
         r.hello();
         // Each guess after the answer to the last, as a device does (the server takes one
         // room message at a time).
         for (const char* code : {"AAAAA", "BBBBB", "CCCCC", "DDDDD", "EEEEE", "FFFFF"}) {
           const int answers = r.count<net::Error>();
           r.say(net::JoinRoom{code, 0});
           r.wait([&] { return r.count<net::Error>() > answers || r.is_closed(); });
         }
       },
       net::ErrorCode::TooManyTries, "wrong room codes"},
  };
  // Flooding and idling, on a server at play's own speed, whose limits a person's device
  // keeps to, and that waits a second for a quiet device.
  ServerProcess slow(KORV_SERVER_BIN, {"--store", "memory", "--idle", "1"});
  ASSERT_TRUE(slow.ok());
  Case flooding{"flooding",
                [](Raw& r) {
                  r.hello();
                  for (std::uint32_t i = 0; i < 2000; ++i) r.say(net::Ping{i});
                },
                net::ErrorCode::Flooding, "too many messages"};
  for (const Case& c : cases) {
    Raw r(url);
    c.act(r);
    const net::Error e = r.closed();
    EXPECT_TRUE(r.is_closed()) << c.what;
    EXPECT_EQ(e.code, c.code) << c.what << ": " << e.text;
    EXPECT_NE(e.text.find(c.reason), std::string::npos) << c.what << ": " << e.text;
    EXPECT_NE(r.t->error().find(c.reason), std::string::npos) << c.what << ": the close says " << r.t->error();
    play_a_little();
  }
  {
    Raw r(slow.url());
    flooding.act(r);
    const net::Error e = r.closed();
    EXPECT_EQ(e.code, net::ErrorCode::Flooding) << e.text;
    EXPECT_NE(r.t->error().find("too many messages"), std::string::npos) << r.t->error();
    Raw quiet(slow.url());
    quiet.hello();
    const net::Error idle = quiet.closed();
    EXPECT_EQ(idle.code, net::ErrorCode::Idle) << idle.text;
    EXPECT_NE(quiet.t->error().find("nothing heard"), std::string::npos) << quiet.t->error();
  }
  {  // Five wrong codes are only told so; the sixth closes (above).
    Raw r(url);
    r.hello();
    r.say(net::JoinRoom{"GGGGG", 0});
    ASSERT_TRUE(r.wait([&] { return r.count<net::Error>() == 1; }));
    EXPECT_EQ(std::get<net::Error>(r.got.back()).code, net::ErrorCode::NoSuchRoom);
    EXPECT_FALSE(r.is_closed());
  }
  {  // In a match of their own: the side without the turn sends frames; then one runs ahead.
    Raw x(url), y(url);
    ASSERT_TRUE(Raw::pair(x, y));
    y.say(net::Frames{0, 3, false, {{0, {}}}});
    const net::Error e = y.closed();
    EXPECT_EQ(e.code, net::ErrorCode::OutOfTurn);
    EXPECT_NE(e.text.find("out of turn"), std::string::npos) << e.text;
    ASSERT_TRUE(x.wait([&] { return x.count<net::Result>() == 1; }));
    EXPECT_EQ(x.count<net::PeerLeft>(), 1);
    EXPECT_EQ(std::get<net::Result>(x.got.back()).outcome, net::Outcome::Abandoned);
    EXPECT_EQ(std::get<net::Result>(x.got.back()).winner, 1);
  }
  {
    Raw x(url), y(url);
    ASSERT_TRUE(Raw::pair(x, y));
    for (std::uint32_t first = 0; first < 40 * 1024; first += 1024)
      x.say(net::Frames{first, static_cast<std::uint16_t>(1024), false, {{0, {}}}});
    const net::Error e = x.closed();
    EXPECT_NE(e.text.find("ahead"), std::string::npos) << e.text;
  }
  ASSERT_TRUE(run_bots({&a, &b})) << server->log();
  for (MatchBot* bot : {&a, &b}) {
    ASSERT_TRUE(bot->session().result()) << bot->session().error();
    EXPECT_EQ(bot->session().result()->left_money, match->left_money);
    EXPECT_TRUE(bot->frames_matched());
  }
}

// HTTP on the same port: a file plain and precompressed, the way out of the folder refused.
TEST_F(Online, ServesTheBrowserBuild) {
  auto get = [](const std::string& request) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server->port())});
    asio::write(s, asio::buffer(request));
    std::string reply;
    boost::system::error_code ec;
    char buf[4096];
    while (!ec) reply.append(buf, s.read_some(asio::buffer(buf), ec));
    return reply;
  };
  auto ask = [&](const std::string& target, const std::string& extra = "") {
    return get("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extra + "\r\n");
  };
  const std::string plain = ask("/index.wasm");
  EXPECT_EQ(plain.rfind("HTTP/1.1 200", 0), 0u) << plain;
  EXPECT_NE(plain.find("Content-Type: application/wasm"), std::string::npos);
  EXPECT_NE(plain.find("Vary: Accept-Encoding"), std::string::npos);
  EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos);
  EXPECT_NE(plain.find("\r\n\r\nplain wasm"), std::string::npos);
  const std::string br = ask("/index.wasm", "Accept-Encoding: gzip, br\r\n");
  EXPECT_NE(br.find("Content-Encoding: br"), std::string::npos) << br;
  EXPECT_NE(br.find("Content-Type: application/wasm"), std::string::npos);
  EXPECT_NE(br.find("\r\n\r\nbrotli wasm"), std::string::npos);
  EXPECT_NE(ask("/").find("<title>Korvinelda</title>"), std::string::npos);
  for (const char* out : {"/../korv-secret.txt", "/%2e%2e/korv-secret.txt", "/..%2fkorv-secret.txt"}) {
    const std::string r = ask(out);
    EXPECT_EQ(r.rfind("HTTP/1.1 400", 0), 0u) << out << ": " << r;
    EXPECT_EQ(r.find("secret"), std::string::npos);
  }
  EXPECT_EQ(get("POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n").rfind("HTTP/1.1 405", 0), 0u);
}

// SIGTERM: devices in a match are told the server is closing, and it exits cleanly.
TEST_F(Online, StopsCleanlyOnSigterm) {
  ServerProcess own(KORV_SERVER_BIN, {"--store", "memory"});
  ASSERT_TRUE(own.ok());
  Raw x(own.url()), y(own.url());
  ASSERT_TRUE(Raw::pair(x, y));
  EXPECT_EQ(own.stop(), 0) << own.log();
  EXPECT_TRUE(x.wait([&] { return x.count<net::Stopped>() == 1 && x.is_closed(); }));
  EXPECT_NE(x.t->error().find("shutting down"), std::string::npos) << x.t->error();
  EXPECT_NE(own.log().find("server stopped"), std::string::npos);
}

}  // namespace
}  // namespace korv::online
