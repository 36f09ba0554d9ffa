/*
 * Runs a redis-server of its own in a fresh temporary folder, reached through a Unix socket there.
 * The constructor waits for the socket to appear or records an error, and the destructor ends the
 * process before removing its folder.
 */
#include "support/redis_process.h"

#include "support/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace korv::online {

RedisProcess::RedisProcess() {
  char dir[] = "/tmp/korv-redis-XXXXXX";
  if (!mkdtemp(dir)) {
    error_ = "no temporary folder";
    return;
  }
  dir_ = dir;
  socket_ = dir_ + "/redis.sock";
  // Port 0 turns Redis's TCP listening off, so instances cannot clash over a port. Staying in the
  // foreground keeps pid_ the process to stop.
  std::vector<std::string> words = {"redis-server", "--port", "0", "--unixsocket", socket_, "--unixsocketperm", "700",
                                    "--save", "", "--appendonly", "no", "--dir", dir_, "--logfile",
                                    dir_ + "/redis.log", "--daemonize", "no"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "redis-server", nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    error_ = "cannot start redis-server (scripts/setup installs it)";
    return;
  }
  // Allows about 5 seconds, in 500 waits of 10 ms.
  for (int i = 0; i < 500 && !ok_; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(socket_, ec)) ok_ = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // Already reaped, so the destructor must not signal it.
      pid_ = -1;
      error_ = "redis-server stopped at once";
      break;
    }
  }
  if (!ok_ && error_.empty()) error_ = "redis-server did not open its socket";
}

RedisProcess::~RedisProcess() {
  korv::testing::end_process(pid_);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

}  // namespace korv::online
