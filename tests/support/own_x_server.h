// An Xvfb of the test's own, for the tests of what the window does through an X server.
#pragma once
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/process.h"

extern char** environ;

namespace korv::testing {

// An Xvfb of its own, on the first free display; stopped with the test.
class OwnServer {
 public:
  OwnServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "1920x1080x24"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_addclose(&acts, fds[0]);
    posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &acts, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acts);
    close(fds[1]);
    // It writes its display's number once it takes connections.
    std::string number;
    char ch;
    pollfd ready{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&ready, 1, 10'000) == 1 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
    if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
  }
  ~OwnServer() {
    if (display_) XCloseDisplay(display_);
    end_process(pid_);
  }
  Display* display() const { return display_; }
  // Its name, for DISPLAY (":N"); empty when it did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  Display* display_ = nullptr;
  std::string name_;
};

}  // namespace korv::testing
