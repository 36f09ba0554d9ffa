// The browser's WebSocket transport: the page's own WebSocket, through Emscripten. Its
// events arrive between frames on the page's one thread, so no lock is needed.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <deque>

#include "net/protocol.h"
#include "net/transport.h"
#include "net_client/ws_url.h"

namespace korv::net {

namespace {

// With this many messages unread, the next one to arrive ends the connection instead of growing
// the queue.
constexpr std::size_t kMaxInbox = 65536;

class BrowserTransport final : public Transport {
 public:
  ~BrowserTransport() override { drop_socket(); }

  // From Idle, or once Closed (a reconnection): a fresh socket.
  void connect(const std::string& url) override {
    if (state_ == State::Connecting || state_ == State::Open) return;
    // The old socket goes before the new one is made, so a late event from it cannot reach this
    // object and pass for the new connection's.
    drop_socket();
    state_ = State::Idle;
    error_.clear();
    inbox_.clear();
    // "" is the page's own server: the same host and port, ws:// or wss:// as the page is.
    std::string target = url;
    if (target.empty())
      target = emscripten_run_script_string(
          "(location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/'");
    if (!emscripten_websocket_is_supported()) {
      state_ = State::Closed;
      error_ = "this browser has no WebSocket";
      return;
    }
    EmscriptenWebSocketCreateAttributes attrs;
    emscripten_websocket_init_create_attributes(&attrs);
    attrs.url = target.c_str();
    attrs.protocols = nullptr;
    attrs.createOnMainThread = EM_TRUE;
    socket_ = emscripten_websocket_new(&attrs);
    // A usable handle is positive. Zero or a negative result is a failure, and drop_socket() later
    // skips such a value.
    if (socket_ <= 0) {
      state_ = State::Closed;
      error_ = "cannot connect to " + target;
      return;
    }
    // The socket's events come only once control is back with the browser, so setting the
    // callbacks after the socket is made misses none of them.
    state_ = State::Connecting;
    emscripten_websocket_set_onopen_callback(socket_, this, on_open);
    emscripten_websocket_set_onmessage_callback(socket_, this, on_message);
    emscripten_websocket_set_onerror_callback(socket_, this, on_error);
    emscripten_websocket_set_onclose_callback(socket_, this, on_close);
  }

  void send(std::string message) override {
    // A message sent before the socket opens or after it closes is dropped, not queued.
    if (state_ != State::Open) return;
    emscripten_websocket_send_binary(socket_, message.data(), static_cast<std::uint32_t>(message.size()));
  }

  bool receive(std::string& message) override {
    // The state plays no part here: what arrived before a close can still be read, until the next
    // connect() clears the queue.
    if (inbox_.empty()) return false;
    message = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
  }

  State state() const override { return state_; }
  std::string error() const override { return error_; }

  void close() override {
    if (state_ == State::Open || state_ == State::Connecting) emscripten_websocket_close(socket_, 1000, "");
    // Closed holds at once, without waiting for the browser's close event. The handle itself stays
    // until drop_socket() releases it.
    state_ = State::Closed;
  }

 private:
  void drop_socket() {
    if (socket_ <= 0) return;
    emscripten_websocket_close(socket_, 1000, "");
    emscripten_websocket_delete(socket_);  // its callbacks go with it
    socket_ = 0;
  }

  static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto* t = static_cast<BrowserTransport*>(self);
    // An open event that comes after close() must not bring the connection back to life.
    if (t->state_ == State::Connecting) t->state_ = State::Open;
    return EM_TRUE;
  }
  static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
    auto* t = static_cast<BrowserTransport*>(self);
    if (t->state_ != State::Open) return EM_TRUE;
    if (e->isText || e->numBytes > kMaxMessageBytes || t->inbox_.size() >= kMaxInbox) {
      // Once close() has made the state Closed, on_close leaves the error alone, so this text is
      // the one the player's side reads.
      t->error_ = "the server sent what the game cannot read";
      t->close();
      return EM_TRUE;
    }
    // The event's bytes last only for this callback, so they are copied.
    t->inbox_.emplace_back(reinterpret_cast<const char*>(e->data), e->numBytes);
    return EM_TRUE;
  }
  static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* self) {
    auto* t = static_cast<BrowserTransport*>(self);
    // The state is left to the close event, which follows an error.
    if (t->error_.empty()) t->error_ = "the connection to the server failed";
    return EM_TRUE;
  }
  static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
    auto* t = static_cast<BrowserTransport*>(self);
    // The server's reason says most; else keep what an error said, or say it plainly.
    if (t->state_ != State::Closed && e->reason[0]) t->error_ = e->reason;
    else if (t->error_.empty() && t->state_ != State::Closed) t->error_ = "the server closed the connection";
    t->state_ = State::Closed;
    return EM_TRUE;
  }

  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  State state_ = State::Idle;
  std::string error_;
  std::deque<std::string> inbox_;
};

}  // namespace

std::unique_ptr<Transport> make_websocket_transport() { return std::make_unique<BrowserTransport>(); }

std::string page_server() {
  const char* url = emscripten_run_script_string(
      "(location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/'");
  return url ? url : "";
}

}  // namespace korv::net
