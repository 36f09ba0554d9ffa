// One WebSocket connection to the game's server on a Boost.Asio loop, and the transport
// that makes a fresh one for each connect(), so a session can reconnect after a loss. The
// connection's own state lives on the loop's thread; what the caller's thread reads (the
// state, the error, the messages that arrived) sits behind a lock.
#include "net_client/ws_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <mutex>

#include "net/protocol.h"
#include "net_client/ws_url.h"

namespace korv::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {
constexpr std::size_t kMaxInbox = 65536;  // messages arrived and not yet read
}  // namespace

// Runs the chain of resolve, connect, handshake and read, each step started by the handler of the
// one before. A pending handler holds a shared_ptr to the connection, which so outlives the
// transport's own pointer until its last handler is gone. For that it must be owned by a
// shared_ptr before start() is called. Failures and closes end in finish().
class WsConnection final : public std::enable_shared_from_this<WsConnection> {
 public:
  explicit WsConnection(asio::io_context& io) : io_(io), resolver_(io), ws_(io) {}

  void start(const WsUrl& url) {
    url_ = url;
    asio::post(io_, [self = shared_from_this()] { self->resolve(); });
  }

  void send(std::string message) {
    {
      // The state is checked here under the lock, and closing_ again on the loop, because a
      // close() may get there between the two. A message sent while not Open is dropped.
      std::lock_guard<std::mutex> lock(m_);
      if (state_ != Transport::State::Open) return;
    }
    asio::post(io_, [self = shared_from_this(), m = std::move(message)]() mutable {
      if (self->closing_) return;
      self->out_.push_back(std::move(m));
      // Beast allows one write at a time on a stream: while one runs, its handler takes the next
      // message from the queue.
      if (!self->writing_) self->write();
    });
  }

  bool receive(std::string& message) {
    std::lock_guard<std::mutex> lock(m_);
    if (inbox_.empty()) return false;
    message = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
  }

  Transport::State state() const {
    std::lock_guard<std::mutex> lock(m_);
    return state_;
  }

  std::string error() const {
    std::lock_guard<std::mutex> lock(m_);
    return error_;
  }

  bool finished() const {
    std::lock_guard<std::mutex> lock(m_);
    return finished_;
  }

  // A clean close once what was queued has gone; a connection not yet open is dropped.
  void close() {
    asio::post(io_, [self = shared_from_this()] {
      if (self->closing_) return;
      self->closing_ = true;
      // Before the handshake is done there is no WebSocket to close politely: finish() cancels the
      // lookup and closes the socket, and handlers still pending then find the connection
      // finished.
      if (!self->open_) return self->finish("");
      // With a write under way, its handler calls close_now() once the queue is empty.
      if (!self->writing_) self->close_now();
    });
  }

 private:
  // The loop's side.
  void resolve() {
    if (closing_) return;
    resolver_.async_resolve(url_.host, url_.port, [self = shared_from_this()](beast::error_code e, tcp::resolver::results_type r) {
      if (e) return self->finish("cannot find the server " + self->url_.host + ": " + e.message());
      if (self->closing_) return self->finish("");
      beast::get_lowest_layer(self->ws_).expires_after(std::chrono::seconds(10));
      beast::get_lowest_layer(self->ws_).async_connect(r, [self](beast::error_code e2, tcp::endpoint) {
        if (e2) return self->finish("cannot reach the server at " + self->url_.host + ":" + self->url_.port + ": " + e2.message());
        if (self->closing_) return self->finish("");
        // The ten seconds cover the TCP connect alone. From here the WebSocket stream's own
        // timeouts take over, and the two must not run together.
        beast::get_lowest_layer(self->ws_).expires_never();
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
        self->ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        self->ws_.read_message_max(kMaxMessageBytes);
        self->ws_.binary(true);
        self->ws_.async_handshake(self->url_.host + ":" + self->url_.port, self->url_.path, [self](beast::error_code e3) {
          if (e3) return self->finish("the server refused the connection: " + e3.message());
          self->open_ = true;
          {
            std::lock_guard<std::mutex> lock(self->m_);
            // Only from Connecting: a connection already finished stays Closed.
            if (self->state_ == Transport::State::Connecting) self->state_ = Transport::State::Open;
          }
          if (self->closing_) return self->close_now();
          self->read();
        });
      });
    });
  }

  void read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code e, std::size_t) {
      if (e) {
        std::string why;
        if (e == websocket::error::closed) {
          const auto& r = self->ws_.reason();
          why = r.reason.empty() ? "the server closed the connection" : std::string(r.reason.c_str());
        } else {
          why = "the connection to the server was lost: " + e.message();
        }
        return self->finish(self->closing_ ? "" : why);
      }
      const auto data = self->in_.data();
      std::string m(static_cast<const char*>(data.data()), data.size());
      // Beast appends to this buffer, so without the consume the next message would come with this
      // one in front of it.
      self->in_.consume(self->in_.size());
      {
        std::lock_guard<std::mutex> lock(self->m_);
        if (self->inbox_.size() >= kMaxInbox) {
          self->error_ = "the server sends faster than the game reads";
          self->state_ = Transport::State::Closed;
        } else {
          self->inbox_.push_back(std::move(m));
        }
      }
      // This stands outside the block above because state() and finish() take the same lock, which
      // is not recursive. finish("") keeps the overflow error already set.
      if (self->state() == Transport::State::Closed) return self->finish("");
      self->read();
    });
  }

  void write() {
    if (!open_ || out_.empty()) return;
    writing_ = true;
    // The buffer only points at the string's bytes, so the message stays at the front of out_
    // until the write is done. Messages queued behind it meanwhile do not move it, as a deque's
    // push_back leaves its elements in place.
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code e, std::size_t) {
      self->writing_ = false;
      if (e) return;  // the read side reports the loss
      self->out_.pop_front();
      if (!self->out_.empty()) self->write();
      else if (self->closing_) self->close_now();
    });
  }

  void close_now() {
    if (close_sent_) return;
    close_sent_ = true;
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) { self->finish(""); });
  }

  void finish(const std::string& why) {
    {
      std::lock_guard<std::mutex> lock(m_);
      // Several paths can end here, such as a close() and then the read it cuts short: the first
      // one through does the work and the others return.
      if (finished_) return;
      finished_ = true;
      if (error_.empty()) error_ = why;
      state_ = Transport::State::Closed;
    }
    beast::error_code ignored;
    resolver_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  asio::io_context& io_;
  tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer in_;
  std::deque<std::string> out_;
  // These flags and out_ are touched only by handlers on the loop, so they need no lock.
  bool writing_ = false, open_ = false, closing_ = false, close_sent_ = false;
  WsUrl url_;

  mutable std::mutex m_;  // guards what both threads touch: below
  Transport::State state_ = Transport::State::Connecting;
  std::string error_;
  std::deque<std::string> inbox_;
  bool finished_ = false;
};

AsioTransport::AsioTransport(asio::io_context& io) : io_(io) {}

// This only posts the close: the connection finishes on the loop by itself, as long as that loop
// is still run.
AsioTransport::~AsioTransport() { close(); }

void AsioTransport::connect(const std::string& url) {
  std::lock_guard<std::mutex> lock(m_);
  if (conn_ && !closed_ && conn_->state() != State::Closed) return;  // one connection at a time
  // The old connection is let go, not waited for: it ends on the loop while the new one starts.
  if (conn_) conn_->close();
  conn_.reset();
  closed_ = false;
  error_.clear();
  WsUrl parsed;
  if (!parse_ws_url(url, parsed)) {
    closed_ = true;
    error_ = "'" + url + "' is not a ws://HOST:PORT address";
    return;
  }
  conn_ = std::make_shared<WsConnection>(io_);
  conn_->start(parsed);
}

void AsioTransport::send(std::string message) {
  std::lock_guard<std::mutex> lock(m_);
  if (conn_ && !closed_) conn_->send(std::move(message));
}

bool AsioTransport::receive(std::string& message) {
  std::lock_guard<std::mutex> lock(m_);
  // closed_ is not looked at: messages that had arrived can be read after close(), until connect()
  // lets go of their connection.
  return conn_ && conn_->receive(message);
}

Transport::State AsioTransport::state() const {
  std::lock_guard<std::mutex> lock(m_);
  if (!conn_) return closed_ ? State::Closed : State::Idle;
  // After close() the answer is Closed at once, though the connection may still be sending what
  // was queued. settled() tells when that is over.
  return closed_ ? State::Closed : conn_->state();
}

std::string AsioTransport::error() const {
  std::lock_guard<std::mutex> lock(m_);
  return !error_.empty() || !conn_ ? error_ : conn_->error();
}

void AsioTransport::close() {
  std::lock_guard<std::mutex> lock(m_);
  if (conn_ && !closed_) conn_->close();
  closed_ = true;
}

bool AsioTransport::settled() const {
  std::lock_guard<std::mutex> lock(m_);
  return !conn_ || conn_->finished();
}

}  // namespace korv::net
