// The desktop's WebSocket transport: Boost.Beast on a thread of its own, so the game's
// frame never waits on the network. The game's side only touches the queues, under a lock.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "net/protocol.h"
#include "net/transport.h"
#include "net_client/ws_url.h"

namespace korv::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t kMaxInbox = 65536;  // messages arrived and not yet read

class DesktopTransport final : public Transport {
 public:
  ~DesktopTransport() override {
    close();
    if (thread_.joinable()) {
      // A clean close gets a moment; then the thread's loop is stopped whatever it waits on.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (state() != State::Closed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      io_.stop();
      thread_.join();
    }
  }

  void connect(const std::string& url) override {
    std::lock_guard<std::mutex> lock(m_);
    if (state_ != State::Idle) return;
    if (!parse_ws_url(url, url_)) {
      state_ = State::Closed;
      error_ = "'" + url + "' is not a ws://HOST:PORT address";
      return;
    }
    state_ = State::Connecting;
    work_.emplace(asio::make_work_guard(io_));
    thread_ = std::thread([this] { io_.run(); });
    asio::post(io_, [this] { resolve(); });
  }

  void send(std::string message) override {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (state_ != State::Open) return;
    }
    asio::post(io_, [this, m = std::move(message)]() mutable {
      out_.push_back(std::move(m));
      if (!writing_) write();
    });
  }

  bool receive(std::string& message) override {
    std::lock_guard<std::mutex> lock(m_);
    if (inbox_.empty()) return false;
    message = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
  }

  State state() const override {
    std::lock_guard<std::mutex> lock(m_);
    return state_;
  }

  std::string error() const override {
    std::lock_guard<std::mutex> lock(m_);
    return error_;
  }

  void close() override {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (state_ == State::Idle) state_ = State::Closed;
      if (state_ == State::Closed && !thread_.joinable()) return;
    }
    asio::post(io_, [this] {
      if (closing_) return;
      closing_ = true;
      if (open_) {
        ws_.async_close(websocket::close_code::normal, [this](beast::error_code) { finish(""); });
      } else {
        finish("");
      }
    });
  }

 private:
  // The network thread's side.
  void resolve() {
    resolver_.async_resolve(url_.host, url_.port, [this](beast::error_code e, tcp::resolver::results_type r) {
      if (e) return finish("cannot find the server " + url_.host + ": " + e.message());
      beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
      beast::get_lowest_layer(ws_).async_connect(r, [this](beast::error_code e2, tcp::endpoint) {
        if (e2) return finish("cannot reach the server at " + url_.host + ":" + url_.port + ": " + e2.message());
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.read_message_max(kMaxMessageBytes);
        ws_.binary(true);
        ws_.async_handshake(url_.host + ":" + url_.port, url_.path, [this](beast::error_code e3) {
          if (e3) return finish("the server refused the connection: " + e3.message());
          open_ = true;
          {
            std::lock_guard<std::mutex> lock(m_);
            if (state_ == State::Connecting) state_ = State::Open;
          }
          if (closing_) return;
          read();
          if (!out_.empty() && !writing_) write();
        });
      });
    });
  }

  void read() {
    ws_.async_read(in_, [this](beast::error_code e, std::size_t) {
      if (e) {
        std::string why;
        if (e == websocket::error::closed) {
          const auto& r = ws_.reason();
          why = r.reason.empty() ? "the server closed the connection" : std::string(r.reason.c_str());
        } else {
          why = "the connection to the server was lost: " + e.message();
        }
        return finish(closing_ ? "" : why);
      }
      const auto data = in_.data();
      std::string m(static_cast<const char*>(data.data()), data.size());
      in_.consume(in_.size());
      {
        std::lock_guard<std::mutex> lock(m_);
        if (inbox_.size() >= kMaxInbox) {
          error_ = "the server sends faster than the game reads";
          state_ = State::Closed;
          return;
        }
        inbox_.push_back(std::move(m));
      }
      read();
    });
  }

  void write() {
    if (!open_ || out_.empty()) return;
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()), [this](beast::error_code e, std::size_t) {
      writing_ = false;
      if (e) return;  // the read side reports the loss
      out_.pop_front();
      write();
    });
  }

  void finish(const std::string& why) {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (error_.empty()) error_ = why;
      state_ = State::Closed;
    }
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    work_.reset();
  }

  asio::io_context io_{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  tcp::resolver resolver_{io_};
  websocket::stream<beast::tcp_stream> ws_{io_};
  beast::flat_buffer in_;
  std::deque<std::string> out_;
  bool writing_ = false, open_ = false, closing_ = false;
  WsUrl url_;
  std::thread thread_;

  mutable std::mutex m_;  // guards what both threads touch: below
  State state_ = State::Idle;
  std::string error_;
  std::deque<std::string> inbox_;
};

}  // namespace

std::unique_ptr<Transport> make_websocket_transport() { return std::make_unique<DesktopTransport>(); }

}  // namespace korv::net
