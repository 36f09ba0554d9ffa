// The desktop's WebSocket transport: Boost.Beast on a thread of its own, so the game's
// frame never waits on the network. The game's side only touches the connection's queues,
// under a lock; each connect() (a reconnection too) makes a fresh connection on the thread.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <thread>

#include "net/transport.h"
#include "net_client/ws_client.h"

namespace korv::net {

namespace {

namespace asio = boost::asio;

class DesktopTransport final : public Transport {
 public:
  DesktopTransport() : work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

  ~DesktopTransport() override {
    inner_.close();
    // A clean close gets a moment; then the thread's loop is stopped whatever it waits on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!inner_.settled() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    work_.reset();
    io_.stop();
    thread_.join();
  }

  void connect(const std::string& url) override { inner_.connect(url); }
  void send(std::string message) override { inner_.send(std::move(message)); }
  bool receive(std::string& message) override { return inner_.receive(message); }
  State state() const override { return inner_.state(); }
  std::string error() const override { return inner_.error(); }
  void close() override { inner_.close(); }

 private:
  asio::io_context io_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  AsioTransport inner_{io_};  // made before the thread starts, gone after it stops
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Transport> make_websocket_transport() { return std::make_unique<DesktopTransport>(); }

std::string page_server() { return ""; }

}  // namespace korv::net
