// A loopback TCP proxy between devices and server processes, for faults the network makes:
// it forwards bytes both ways and, when told, cuts every connection (as a failing network
// does: a reset), holds one's bytes for a while (a stall: a tunnel, a sleeping phone), or
// sends new connections to other servers (several server processes behind one address).
// It runs on a thread of its own.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace korv::online {

class Proxy {
 public:
  // New connections go to these loopback ports in turn, skipping one that refuses.
  explicit Proxy(std::vector<int> backends);
  ~Proxy();
  int port() const;
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port()) + "/"; }
  void set_backends(std::vector<int> backends);
  // Connections forwarded now.
  std::size_t connections() const;
  // Cuts every connection at once, both ways, with a reset.
  void reset_all();
  // Cuts the connection that was made `nth` (0: the first) if it is still there.
  void reset(std::size_t nth);
  // Cuts one of the connections forwarded now: the `pick`-th, counting round them.
  void reset_one_of(std::size_t pick);
  // Holds the bytes of the connection made `nth`, both ways, for `seconds`.
  void stall(std::size_t nth, double seconds);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace korv::online
