// WebSocket transports on Boost.Beast for any program that runs its own Boost.Asio loop:
// the desktop's transport runs one on a thread of its own; tools that drive many devices
// (the load benchmark, the online tests) run theirs on a loop they poll, so a thousand
// devices need no thousand threads.
#pragma once
#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <string>

#include "net/transport.h"

namespace korv::net {

class WsConnection;  // one connection to the server (ws_client.cpp)

// A transport whose connections run on `io`: each connect() makes a new one (after a
// loss, or after close()). Its handlers run wherever `io` is run; the calls of the
// Transport interface may come from any thread. `io` must outlive it and keep being run
// (poll() will do) for anything to move.
class AsioTransport final : public Transport {
 public:
  explicit AsioTransport(boost::asio::io_context& io);
  ~AsioTransport() override;
  void connect(const std::string& url) override;
  void send(std::string message) override;
  bool receive(std::string& message) override;
  State state() const override;
  std::string error() const override;
  void close() override;
  // The last connection has finished: its close went out, or it was lost.
  bool settled() const;

 private:
  boost::asio::io_context& io_;
  mutable std::mutex m_;
  std::shared_ptr<WsConnection> conn_;
  bool closed_ = false;
  std::string error_;
};

}  // namespace korv::net
