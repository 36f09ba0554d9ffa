#include "server/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <thread>

#include "server/journal.h"
#include "server/local_store.h"
#include "server/redis_store.h"
#include "server/secret.h"
#include "server/sqlite_journal.h"
#include "server/web_files.h"

namespace korv::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 8192;
constexpr std::size_t kMaxQueuedBytes = 4u << 20;  // a device that reads slower than this is dropped
constexpr auto kHttpTimeout = std::chrono::seconds(15);    // to send a request
constexpr auto kSendTimeout = std::chrono::seconds(180);   // to take a reply: the game on a slow phone line

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A random name for this process among those sharing a store.
std::string process_name() {
  const net::Secret s = new_secret();
  return to_hex(sha256(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()))).substr(0, 16);
}

}  // namespace

// The threads: `io_threads` run the connections (their reads, writes and WebSocket framing,
// each connection on a strand of its own); the lobby and the store, the timers and the
// signals run on one strand (`game`), so that the game logic is single-threaded whatever
// the number of connection threads.
struct Server::Impl {
  Config config;
  LogLine log;
  const int io_threads;
  asio::io_context io{io_threads};
  asio::strand<asio::io_context::executor_type> game = asio::make_strand(io);
  tcp::acceptor acceptor{game};
  asio::steady_timer ticker{game};
  asio::signal_set signals{game, SIGINT, SIGTERM};
  asio::thread_pool replays;
  // The server's clock: steady, and since the process started as far from the epoch as the
  // wall clock was then, so that a match's times mean the same to a restarted process or
  // to another one sharing the store.
  const double clock_offset = wall_seconds() - steady_seconds();
  const std::string process = process_name();
  std::unique_ptr<Journal> journal;
  std::unique_ptr<MatchStore> store;
  std::unique_ptr<Lobby> lobby;
  std::string kept;                        // where the store keeps things, for the log
  std::atomic<std::size_t> sockets{0};     // open TCP connections, HTTP and WebSocket
  std::atomic<std::size_t> websockets{0};  // of those, the game's
  std::atomic<std::uint64_t> next_conn{1};
  std::atomic<bool> stopping{false};

  Impl(const Config& c, LogLine l)
      : config(c), log(std::move(l)), io_threads(connection_threads(c)), replays(static_cast<std::size_t>(c.replay_threads)) {}

  static int connection_threads(const Config& c) {
    if (c.io_threads > 0) return c.io_threads;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  }
  double now() const { return steady_seconds() + clock_offset; }
  // Runs `fn` on the game's strand.
  void post(std::function<void()> fn) { asio::post(game, std::move(fn)); }
  bool open_store(std::string& error);
  void accept();
  void tick();
  void shutdown();
  void linger(std::chrono::steady_clock::time_point until);
};

namespace {

// One WebSocket connection: reads whole messages into the lobby, writes what it answers.
class WsSession final : public Peer, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket&& socket, Server::Impl& server) : ws_(std::move(socket)), server_(server) {}

  void accept(http::request<http::string_body> req) {
    boost::system::error_code ec;
    auto remote = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    address_ = ec ? "?" : remote.address().to_string();
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::server);
    t.handshake_timeout = std::chrono::seconds(10);
    t.idle_timeout = std::chrono::milliseconds(static_cast<long>(server_.config.idle_seconds * 1000));
    t.keep_alive_pings = true;
    ws_.set_option(t);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "korvinelda-server"); }));
    // Messages a little over the protocol's cap are read and refused with a reason; far
    // over it, the stream itself refuses them.
    ws_.read_message_max(net::kMaxMessageBytes * 4);
    ws_.binary(true);
    ws_.async_accept(req, [self = shared_from_this()](beast::error_code e) {
      if (e) return self->gone();
      Server::Impl& server = self->server_;
      self->id_ = server.next_conn++;
      self->opened_ = true;
      ++server.websockets;
      server.post([self] { self->server_.lobby->open(*self, self->id_, self->address_, self->server_.now()); });
      self->read();
    });
  }

  // The lobby's calls, from the game's strand: carried out on the connection's own.
  void send(std::string message) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), m = std::move(message)]() mutable { self->send_here(std::move(m)); });
  }

  void close(net::ErrorCode code, const std::string& text) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), code, text] { self->close_here(code, text); });
  }

 private:
  void send_here(std::string message) {
    if (closing_ || broken_) return;
    queue(std::move(message));
  }

  void close_here(net::ErrorCode code, const std::string& text) {
    if (closing_ || broken_) return;
    queue(net::encode(net::Error{code, text}));
    closing_ = true;
    reason_ = text;
    if (!writing_) close_now();
  }

  void queue(std::string m) {
    queued_ += m.size();
    if (queued_ > kMaxQueuedBytes) return drop("the device reads too slowly");
    out_.push_back(std::move(m));
    if (!writing_) write();
  }

  void write() {
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code e, std::size_t) {
      self->writing_ = false;
      if (e) return self->drop(e.message());
      self->queued_ -= self->out_.front().size();
      self->out_.pop_front();
      if (!self->out_.empty()) self->write();
      else if (self->closing_) self->close_now();
    });
  }

  void close_now() {
    if (close_sent_) return;
    close_sent_ = true;
    std::string reason = reason_.substr(0, 120);
    ws_.async_close(websocket::close_reason(websocket::close_code::policy_error, reason),
                    [self = shared_from_this()](beast::error_code) {});
  }

  // The socket is done for: the pending read ends and reports it.
  void drop(const std::string& why) {
    if (broken_) return;
    broken_ = true;
    if (reason_.empty()) reason_ = why;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  void read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_read(e); });
  }

  void on_read(beast::error_code e) {
    if (e) {
      std::string why = reason_;
      if (why.empty()) {
        if (e == websocket::error::closed) why = "the device closed the connection";
        else if (e == websocket::error::message_too_big) why = "a message over the size limit";
        else if (e == beast::error::timeout) why = "the device stopped answering";
        else why = e.message();
      }
      return gone(why);
    }
    if (!ws_.got_binary()) {
      in_.consume(in_.size());
      close_here(net::ErrorCode::Malformed, "text messages are not part of the protocol");
    } else if (in_.size() > net::kMaxMessageBytes) {
      in_.consume(in_.size());
      close_here(net::ErrorCode::Malformed, "a message over the size limit");
    } else {
      const auto data = in_.data();
      std::string m(static_cast<const char*>(data.data()), data.size());
      in_.consume(in_.size());
      server_.post([self = shared_from_this(), m = std::move(m)] {
        self->server_.lobby->message(self->id_, m, self->server_.now());
      });
    }
    read();
  }

  void gone(const std::string& why = "") {
    if (reported_) return;
    reported_ = true;
    --server_.sockets;
    if (!opened_) return;
    --server_.websockets;
    // The lobby hears it after every message before it; this stays alive until then.
    server_.post([self = shared_from_this(), why] { self->server_.lobby->closed(self->id_, why, self->server_.now()); });
  }

  websocket::stream<beast::tcp_stream> ws_;
  Server::Impl& server_;
  beast::flat_buffer in_;
  std::deque<std::string> out_;
  std::size_t queued_ = 0;
  std::string address_, reason_;
  std::uint64_t id_ = 0;
  bool opened_ = false, writing_ = false, closing_ = false, close_sent_ = false, broken_ = false, reported_ = false;
};

// One HTTP connection: files of the browser build, until it asks for a WebSocket.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, Server::Impl& server) : stream_(std::move(socket)), server_(server) {}
  ~HttpSession() {
    if (!handed_over_) --server_.sockets;
  }

  void read() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(4096);
    stream_.expires_after(kHttpTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_read(e); });
  }

 private:
  void on_read(beast::error_code e) {
    if (e) return shut();
    http::request<http::string_body> req = parser_->release();
    if (websocket::is_upgrade(req)) {
      if (server_.stopping || server_.websockets >= static_cast<std::size_t>(server_.config.max_connections))
        return answer(req, http::status::service_unavailable, "The server is full; try again soon.\n");
      handed_over_ = true;
      std::make_shared<WsSession>(stream_.release_socket(), server_)->accept(std::move(req));
      return;
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head)
      return answer(req, http::status::method_not_allowed, "Only GET and HEAD are served here.\n");
    const std::string encodings(req[http::field::accept_encoding]);
    WebFile f = resolve_web_file(server_.config.web, std::string_view(req.target().data(), req.target().size()), encodings);
    if (f.status != 200) {
      const auto status = static_cast<http::status>(f.status);
      return answer(req, status, std::string(http::obsolete_reason(status)) + "\n");
    }
    http::file_body::value_type body;
    beast::error_code ec;
    body.open(f.path.c_str(), beast::file_mode::scan, ec);
    if (ec) return answer(req, http::status::not_found, "Not Found\n");
    const auto size = body.size();
    auto res = std::make_shared<http::response<http::file_body>>(
        std::piecewise_construct, std::make_tuple(std::move(body)), std::make_tuple(http::status::ok, req.version()));
    res->set(http::field::server, "korvinelda-server");
    res->set(http::field::content_type, f.content_type);
    if (!f.content_encoding.empty()) res->set(http::field::content_encoding, f.content_encoding);
    res->set(http::field::vary, "Accept-Encoding");
    res->set(http::field::cache_control, "no-cache");
    res->set("X-Content-Type-Options", "nosniff");
    res->content_length(size);
    res->keep_alive(req.keep_alive());
    if (req.method() == http::verb::head) {
      http::response<http::empty_body> head{http::status::ok, req.version()};
      head.base() = res->base();
      head.content_length(size);
      return send(std::make_shared<http::response<http::empty_body>>(std::move(head)), req.keep_alive());
    }
    send(res, req.keep_alive());
  }

  void answer(const http::request<http::string_body>& req, http::status status, const std::string& text) {
    auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
    res->set(http::field::server, "korvinelda-server");
    res->set(http::field::content_type, "text/plain; charset=utf-8");
    res->keep_alive(false);
    res->body() = req.method() == http::verb::head ? "" : text;
    res->prepare_payload();
    send(res, false);
  }

  template <class Response>
  void send(std::shared_ptr<Response> res, bool keep_alive) {
    stream_.expires_after(kSendTimeout);
    http::async_write(stream_, *res, [self = shared_from_this(), res, keep_alive](beast::error_code e, std::size_t) {
      if (e || !keep_alive || self->server_.stopping) return self->shut();
      self->read();
    });
  }

  void shut() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  Server::Impl& server_;
  beast::flat_buffer buffer_{kHeaderLimit + 4096};
  std::optional<http::request_parser<http::string_body>> parser_;
  bool handed_over_ = false;
};

}  // namespace

void Server::Impl::accept() {
  // Each connection on a strand of its own, on whichever connection thread is free.
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code e, tcp::socket socket) {
    if (e) {
      if (!stopping) accept();
      return;
    }
    // Beyond the WebSocket cap, a margin for the page's own files; past that, no answer.
    if (stopping || sockets >= static_cast<std::size_t>(config.max_connections) + 64) {
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      ++sockets;
      // A batch goes out when it is written: the relay's latency is the game's.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), *this)->read();
    }
    accept();
  });
}

void Server::Impl::tick() {
  ticker.expires_after(std::chrono::seconds(1));
  ticker.async_wait([this](beast::error_code e) {
    if (e || stopping) return;
    lobby->tick(now());
    tick();
  });
}

void Server::Impl::shutdown() {
  if (stopping) return;
  stopping = true;
  log("server stopping");
  beast::error_code ignored;
  acceptor.close(ignored);
  ticker.cancel();
  signals.cancel();
  lobby->shutdown();
  // The closes get a moment to reach the devices; then whatever is left is cut.
  linger(std::chrono::steady_clock::now() + std::chrono::seconds(2));
}

void Server::Impl::linger(std::chrono::steady_clock::time_point until) {
  if (sockets == 0 || std::chrono::steady_clock::now() >= until) return io.stop();
  auto t = std::make_shared<asio::steady_timer>(game, std::chrono::milliseconds(20));
  t->async_wait([this, t, until](beast::error_code) { linger(until); });
}

bool Server::Impl::open_store(std::string& error) {
  auto posting = [this](std::function<void()> fn) { post(std::move(fn)); };
  if (config.store.rfind("redis", 0) == 0) {
    // below: shared with other processes
  } else if (config.store == "memory") {
    journal = std::make_unique<MemoryJournal>(posting);
  } else if (config.store == "sqlite") {
    SqliteJournal::Options o{config.data, config.reserve_mb, config.max_db_bytes};
    if (!(journal = SqliteJournal::open(o, posting, log, error))) return false;
  }
  StoreLimits limits{config.rejoin_seconds, config.room_seconds, 30, config.speed, config.match_seed};
  std::string name;
  if (journal) {
    store = std::make_unique<LocalStore>(*journal, limits, posting, now());
    kept = journal->describe();
  } else {
    auto redis = RedisStore::open(game, config.store, limits, process, now(), error);
    if (!redis) return false;
    kept = redis->describe();
    store = std::move(redis);
    name = process;
  }
  lobby = std::make_unique<Lobby>(config, *store, name, [this](ReplayJob job, std::function<void(ReplayOutcome)> done) {
    asio::post(replays, [this, job = std::move(job), done = std::move(done)]() mutable {
      ReplayOutcome o = replay_match(job);
      asio::post(game, [done = std::move(done), o = std::move(o)]() mutable { done(std::move(o)); });
    });
  }, log);
  return true;
}

Server::Server(const Config& config, LogLine log) : impl_(std::make_unique<Impl>(config, std::move(log))) {}

Server::~Server() {
  // Replays not begun are dropped: a store that keeps its matches has them replayed again
  // by the next process, and the one replay under way ends within a second or so.
  impl_->replays.stop();
  impl_->replays.join();
  if (impl_->store) impl_->store->close();
}

bool Server::listen(std::string& error) {
  if (!impl_->open_store(error)) return false;
  beast::error_code ec;
  const auto address = asio::ip::make_address(impl_->config.lan ? "0.0.0.0" : "127.0.0.1");
  tcp::endpoint ep(address, static_cast<unsigned short>(impl_->config.port));
  tcp::acceptor& a = impl_->acceptor;
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + ep.address().to_string() + ":" + std::to_string(impl_->config.port) + ": " + ec.message();
    return false;
  }
  return true;
}

int Server::port() const {
  beast::error_code ec;
  return impl_->acceptor.local_endpoint(ec).port();
}

void Server::run() {
  // The game's art is painted once per process, on this thread (the painter's library keeps
  // per-thread state that only this one gives back); done now, the first replay need not
  // wait. Connections made meanwhile wait in the listening queue.
  impl_->log("rooms and matches are kept " + impl_->kept);
  warm_up_replays();
  impl_->signals.async_wait([this](beast::error_code e, int) {
    if (!e) impl_->shutdown();
  });
  asio::post(impl_->game, [this] {
    // The first heartbeat goes before the first connection is taken.
    impl_->lobby->tick(impl_->now());
    impl_->accept();
    impl_->tick();
  });
  std::vector<std::thread> more;
  for (int i = 1; i < impl_->io_threads; ++i) more.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (std::thread& t : more) t.join();
}

void Server::stop() { impl_->post([this] { impl_->shutdown(); }); }

}  // namespace korv::server
