// The server's disk fills up mid-match: the match under way goes on to its end on the
// reserve the server kept, and new rooms are refused with a clear message until there is
// room again. The disk is a real small filesystem (a tmpfs in a mount namespace of the
// server's own) where this machine lets a test make one; else the database's own size
// limit, which fails a commit the same way a full disk does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "net/raw_client.h"
#include "support/online.h"

namespace korv::online {
namespace {

const char* kMount = "mount -t tmpfs -o size=24m tmpfs \"$1\" && shift && exec \"$@\"";

// A tmpfs can be mounted in a namespace of our own here.
bool can_mount(const std::filesystem::path& dir) {
  const std::string probe = "unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs \"$0\"' " + dir.string() + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// Fills the server's disk (seen through its own root, since the mount is its own).
std::filesystem::path fill(pid_t server, const std::filesystem::path& dir) {
  const std::filesystem::path filler = "/proc/" + std::to_string(server) + "/root" + (dir / "filler").string();
  std::ofstream out(filler, std::ios::binary);
  const std::string chunk(64 * 1024, 'x');
  while (out.write(chunk.data(), static_cast<std::streamsize>(chunk.size())) && out.flush()) {}
  return filler;
}

bool room_refused(const std::string& url, std::string& text) {
  Raw r(url);
  r.hello();
  r.say(net::CreateRoom{3, 0, 0});
  if (!r.wait([&] { return r.count<net::Error>() + r.count<net::RoomCreated>() > 0; })) return false;
  if (const net::Error* e = r.last<net::Error>()) {
    text = e->text;
    return e->code == net::ErrorCode::Busy;
  }
  return false;
}

TEST(StoreFull, TheMatchUnderWayEndsAndNewOnesWait) {
  const RecordedMatch& match = recorded_match(kMatchSeed);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("korv-full-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const bool real = can_mount(data);
  std::vector<std::string> args = {"--data", data.string(), "--speed", "1000", "--match-seed", std::to_string(kMatchSeed)};
  std::unique_ptr<ServerProcess> server;
  if (real) {
    args.insert(args.end(), {"--reserve", "4"});
    server = std::make_unique<ServerProcess>(std::vector<std::string>{"unshare", "-rm", "sh", "-c", kMount, "sh", data.string()},
                                             KORV_SERVER_BIN, args);
  } else {
    args.insert(args.end(), {"--reserve", "8", "--max-db-bytes", std::to_string(8 * 1024 * 1024 + 128 * 1024)});
    server = std::make_unique<ServerProcess>(KORV_SERVER_BIN, args);
  }
  std::printf("the full disk: %s\n", real ? "a tmpfs of 24 MB" : "the database's size limit");
  ASSERT_TRUE(server->ok()) << server->log();
  std::string text;

  MatchBot a(match, "Ann", 500), b(match, "Bob", 500);
  a.create(server->url());
  ASSERT_TRUE(until([&] { a.step(steady_seconds()); return !a.session().code().empty(); }, 60));
  b.join(server->url(), a.session().code());
  auto play = [&] {
    a.step(steady_seconds());
    b.step(steady_seconds());
  };
  ASSERT_TRUE(until([&] { play(); return a.played() > 10000; }, 60));
  std::filesystem::path filler;
  if (real) filler = fill(server->pid(), data);
  ASSERT_TRUE(until([&] { play(); return server->log().find("disk is full") != std::string::npos; }, 60)) << server->log();
  EXPECT_TRUE(room_refused(server->url(), text)) << text;
  EXPECT_NE(text.find("storage is full"), std::string::npos) << text;

  ASSERT_TRUE(until([&] { play(); return a.done() && b.done(); }, 60)) << server->log();
  for (MatchBot* bot : {&a, &b}) {
    ASSERT_TRUE(bot->session().result()) << bot->session().error() << server->log();
    EXPECT_EQ(bot->session().result()->left_money, match.left_money);
    EXPECT_EQ(bot->session().result()->right_money, match.right_money);
    EXPECT_TRUE(bot->frames_matched());
  }
  if (real) {  // room again: new matches start again
    std::filesystem::remove(filler);
    EXPECT_TRUE(until([&] { return server->log().find("has room again") != std::string::npos; }, 20)) << server->log();
    EXPECT_FALSE(room_refused(server->url(), text)) << text;
  }
  server->stop();
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace korv::online
