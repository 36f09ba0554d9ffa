// Two real game processes play a whole online duel through a real server on loopback, each
// unattended (--headless --autoplay): both devices write the same match log, the match one
// of them recorded replays offline to that log, and the result each device was told is the
// one the server's own replay found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/online.h"

extern char** environ;

namespace korv::online {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A game process, its standard output in a file.
struct GameProcess {
  pid_t pid = -1;
  fs::path out;
  // `env`: more of the environment ("SDL_VIDEODRIVER=dummy" for a window without a display).
  GameProcess(const std::vector<std::string>& args, const fs::path& out_file, const std::vector<std::string>& env = {})
      : out(out_file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words{KORV_GAME};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid, KORV_GAME, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Its first line, once written (empty after `seconds`).
  std::string first_line(double seconds) const {
    const double until = steady_seconds() + seconds;
    while (steady_seconds() < until) {
      const std::string s = read_file(out);
      if (auto nl = s.find('\n'); nl != std::string::npos) return s.substr(0, nl);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  // Its exit status; -1 when it had to be killed after `seconds`.
  int wait(double seconds) {
    const double until = steady_seconds() + seconds;
    int status = 0;
    while (pid > 0 && steady_seconds() < until) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
    }
    return -1;
  }
  ~GameProcess() { wait(0); }
};

TEST(Duel, TwoGamesPlayAWholeMatchThroughTheServer) {
  const fs::path dir = fs::temp_directory_path() / ("korv-duel-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ServerProcess server(KORV_SERVER_BIN, {"--store", "memory", "--speed", "1000"});
  ASSERT_TRUE(server.ok()) << server.log();
  const std::vector<std::string> common{"--headless", "--autoplay", "--no-save", "--server", server.url(), "--speed", "400"};
  std::vector<std::string> host = common, join = common;
  host.insert(host.end(), {"--host-room", "--name", "Ann", "--rounds", "3", "--trace", (dir / "ann.log").string(),
                           "--record", (dir / "ann.krec").string()});
  GameProcess ann(host, dir / "ann.out");
  const std::string code = ann.first_line(20);
  ASSERT_EQ(code.size(), 5u) << read_file(dir / "ann.out") << server.log();
  join.insert(join.end(), {"--join", code, "--name", "Bob", "--colour", "red", "--trace", (dir / "bob.log").string()});
  GameProcess bob(join, dir / "bob.out");
  EXPECT_EQ(bob.wait(300), 0) << read_file(dir / "bob.out") << server.log();  // seconds; minutes under the sanitizers
  EXPECT_EQ(ann.wait(60), 0) << read_file(dir / "ann.out") << server.log();

  // One match on both devices, and offline from the recording of its inputs.
  const std::string log = read_file(dir / "ann.log");
  EXPECT_NE(log.find("\"ev\":\"match_end\""), std::string::npos);
  EXPECT_NE(log.find("\"ev\":\"buy\""), std::string::npos) << "autoplay shops through the store's keys online";
  EXPECT_EQ(log, read_file(dir / "bob.log"));
  GameProcess replay({"--headless", "--no-save", "--replay", (dir / "ann.krec").string(), "--trace", (dir / "replay.log").string()},
                     dir / "replay.out");
  EXPECT_EQ(replay.wait(60), 0) << read_file(dir / "replay.out");
  EXPECT_EQ(read_file(dir / "replay.log"), log);

  // Both were told the server's result, and the server found it by replaying the match.
  const std::string told = read_file(dir / "bob.out");
  EXPECT_EQ(read_file(dir / "ann.out"), code + "\n" + told);
  EXPECT_EQ(told.rfind("result ", 0), 0u) << told;
  server.stop();
  const std::string& slog = server.log();
  EXPECT_NE(slog.find("digests agree"), std::string::npos) << slog;
  // "result right: Ann 0, Bob 3 rounds; ..." and "\"Ann\" 0 - 3 \"Bob\"" say the same.
  int a = -1, b = -1;
  ASSERT_EQ(std::sscanf(told.c_str() + told.find("Ann ") + 4, "%d", &a), 1);
  ASSERT_EQ(std::sscanf(told.c_str() + told.find("Bob ") + 4, "%d", &b), 1);
  EXPECT_NE(slog.find("\"Ann\" " + std::to_string(a) + " - " + std::to_string(b) + " \"Bob\""), std::string::npos) << slog;
  fs::remove_all(dir);
}

// A window's game killed in the middle of an online match finds it again when it starts:
// its seat was kept in the state directory, it rejoins, plays the match again from its
// first frame without showing it, and plays it out with the other device, which only
// waited; the match log comes out as the other's, and the seat goes with the match.
TEST(Duel, AGameKilledMidMatchFindsItsMatchAgain) {
  const fs::path dir = fs::temp_directory_path() / ("korv-rejoin-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ServerProcess server(KORV_SERVER_BIN, {"--store", "memory", "--speed", "1000"});
  ASSERT_TRUE(server.ok()) << server.log();
  const std::vector<std::string> window{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                        "XDG_STATE_HOME=" + (dir / "state").string(),
                                        "XDG_CONFIG_HOME=" + (dir / "config").string()};
  const fs::path seat = dir / "state" / "korvinelda" / "online-seat";
  GameProcess ann({"--autoplay", "--server", server.url(), "--host-room", "--name", "Ann", "--rounds", "3", "--speed", "60"},
                  dir / "ann.out", window);
  const std::string code = ann.first_line(20);
  ASSERT_EQ(code.size(), 5u) << read_file(dir / "ann.out") << server.log();
  GameProcess bob({"--headless", "--autoplay", "--no-save", "--server", server.url(), "--join", code, "--name", "Bob",
                   "--speed", "60", "--trace", (dir / "bob.log").string()},
                  dir / "bob.out");
  // Well into the match, the window's game is killed outright.
  const double until = steady_seconds() + 30;
  while (steady_seconds() < until && read_file(dir / "bob.log").find("\"ev\":\"shot\"") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(seat)) << server.log();
  EXPECT_EQ((fs::status(seat).permissions() & (fs::perms::group_all | fs::perms::others_all)), fs::perms::none);
  kill(ann.pid, SIGKILL);
  EXPECT_EQ(ann.wait(10), -1);

  // Started again, with nothing said about the match.
  GameProcess again({"--autoplay", "--speed", "60", "--trace", (dir / "ann.log").string()}, dir / "again.out", window);
  EXPECT_EQ(again.wait(300), 0) << read_file(dir / "again.out") << server.log();
  EXPECT_EQ(bob.wait(60), 0) << read_file(dir / "bob.out") << server.log();
  const std::string told = read_file(dir / "bob.out");
  EXPECT_EQ(told.rfind("result ", 0), 0u) << told;
  EXPECT_EQ(read_file(dir / "again.out"), told);
  EXPECT_EQ(read_file(dir / "ann.log"), read_file(dir / "bob.log"));
  EXPECT_FALSE(fs::exists(seat));
  server.stop();
  EXPECT_NE(server.log().find("\"Ann\" is back"), std::string::npos) << server.log();
  EXPECT_NE(server.log().find("digests agree"), std::string::npos) << server.log();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace korv::online
