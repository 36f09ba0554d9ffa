// A Redis server of the test's own: on a local socket in a temporary folder, with nothing
// written to disk, stopped when this goes.
#pragma once
#include <sys/types.h>

#include <string>

namespace korv::online {

class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // The address korvinelda-server's --store takes.
  std::string url() const { return "redis+unix://" + socket_; }
  const std::string& socket() const { return socket_; }

 private:
  pid_t pid_ = -1;
  std::string dir_, socket_, error_;
  bool ok_ = false;
};

}  // namespace korv::online
