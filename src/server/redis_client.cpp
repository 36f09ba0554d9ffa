/*
 * Runs hiredis's asynchronous client on an Asio executor, and a separate blocking call for one-off
 * commands. connect() makes a context and gives it an Events object, which turns hiredis's wishes
 * to read or write into Asio waits and feeds readiness back into hiredis; replies and connection
 * changes surface from there. A failed or dropped connection goes through lost(), which arms a
 * timer that calls connect() again. ctx_ is null whenever there is no usable context, and commands
 * given then are answered with null.
 */
#include "server/redis_client.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

#include <charconv>
#include <unistd.h>

namespace korv::server {

namespace asio = boost::asio;

bool parse_redis_url(const std::string& url, RedisAddress& out) {
  RedisAddress a;
  if (url.rfind("redis+unix://", 0) == 0) {
    a.unix_path = url.substr(13);
    if (a.unix_path.empty() || a.unix_path[0] != '/') return false;
  } else if (url.rfind("redis://", 0) == 0) {
    std::string rest = url.substr(8);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const auto colon = rest.rfind(':');
    a.host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
      const std::string p = rest.substr(colon + 1);
      // The end pointer must reach the end of the text, so "63x" is refused although from_chars
      // reads 63 from it.
      auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), a.port);
      if (p.empty() || ec != std::errc() || end != p.data() + p.size() || a.port < 1 || a.port > 65535) return false;
    }
    // A user, a password or a database number in the URL is refused, not ignored.
    if (a.host.empty() || a.host.find_first_of("/@") != std::string::npos) return false;
  } else {
    return false;
  }
  out = a;
  return true;
}

// hiredis's hooks for its socket, on Asio: it says when it wants to read or write, and is
// called back when it can.
struct RedisClient::Events {
  // The descriptor only borrows hiredis's socket; the object itself is deleted by cleanup(), when
  // hiredis frees the context.
  Events(const asio::any_io_executor& ex, redisAsyncContext* c) : ctx(c), socket(ex, c->c.fd) {}
  redisAsyncContext* ctx;
  asio::posix::stream_descriptor socket;
  // want_* is what hiredis asks for at the moment; reading and writing mean a wait is already
  // pending, so repeated add calls don't start a second one.
  bool want_read = false, want_write = false, reading = false, writing = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  void watch_read() {
    if (reading || !want_read) return;
    reading = true;
    socket.async_wait(asio::posix::stream_descriptor::wait_read, [this, a = alive](boost::system::error_code e) {
      // The handler of a cancelled wait still runs, perhaps after this object is deleted, so the
      // captured flag is tested before any member is touched.
      if (!*a) return;
      reading = false;
      if (e) return;
      redisAsyncHandleRead(ctx);  // may free the context, and this with it
      // A wait fires once, so it is armed again for as long as hiredis still wants to read.
      if (*a) watch_read();
    });
  }
  void watch_write() {
    if (writing || !want_write) return;
    writing = true;
    socket.async_wait(asio::posix::stream_descriptor::wait_write, [this, a = alive](boost::system::error_code e) {
      if (!*a) return;
      writing = false;
      if (e) return;
      redisAsyncHandleWrite(ctx);
      if (*a) watch_write();
    });
  }
  static Events* of(void* p) { return static_cast<Events*>(p); }
  static void add_read(void* p) { of(p)->want_read = true; of(p)->watch_read(); }
  static void del_read(void* p) { of(p)->want_read = false; }
  static void add_write(void* p) { of(p)->want_write = true; of(p)->watch_write(); }
  static void del_write(void* p) { of(p)->want_write = false; }
  static void cleanup(void* p) {
    Events* e = of(p);
    *e->alive = false;
    e->socket.release();  // hiredis closes its socket itself
    delete e;
  }
};

RedisClient::RedisClient(asio::any_io_executor ex, RedisAddress address) : ex_(ex), address_(std::move(address)), retry_(ex) {}

RedisClient::~RedisClient() { stop(); }

void RedisClient::start(std::function<void()> ready) {
  ready_ = std::move(ready);
  connect();
}

void RedisClient::connect() {
  if (stopped_) return;
  redisAsyncContext* c = address_.unix_path.empty() ? redisAsyncConnect(address_.host.c_str(), address_.port)
                                                    : redisAsyncConnectUnix(address_.unix_path.c_str());
  // A context that failed at once has no callbacks yet, so it is freed here and lost() is called
  // directly.
  if (!c || c->err) {
    if (c) redisAsyncFree(c);
    return lost();
  }
  c->data = this;
  auto* ev = new Events(ex_, c);
  c->ev.data = ev;
  c->ev.addRead = Events::add_read;
  c->ev.delRead = Events::del_read;
  c->ev.addWrite = Events::add_write;
  c->ev.delWrite = Events::del_write;
  c->ev.cleanup = Events::cleanup;
  // Setting this callback makes hiredis ask for a write event, by which it notices the connection,
  // so the ev hooks must be in place before it.
  redisAsyncSetConnectCallback(c, [](const redisAsyncContext* ac, int status) {
    auto* self = static_cast<RedisClient*>(ac->data);
    if (status != REDIS_OK) {
      self->ctx_ = nullptr;  // hiredis frees it after this
      return self->lost();
    }
    self->up_ = true;
  });
  redisAsyncSetDisconnectCallback(c, [](const redisAsyncContext* ac, int) {
    auto* self = static_cast<RedisClient*>(ac->data);
    self->ctx_ = nullptr;
    self->up_ = false;
    self->lost();
  });
  ctx_ = c;
  // Commands sent now go out once it is connected, in order, after what `ready` sends.
  if (ready_) ready_();
}

void RedisClient::lost() {
  up_ = false;
  if (stopped_) return;
  // Setting the expiry cancels a wait already pending, so repeated losses leave one retry. The
  // handler also checks ctx_, so as not to open a second connection beside a live one.
  retry_.expires_after(std::chrono::seconds(1));
  retry_.async_wait([this, a = alive_](boost::system::error_code e) {
    if (!e && *a && !ctx_) connect();
  });
}

namespace {

// Carries the caller's callback through hiredis's void pointer; answered() takes it back and frees
// it.
struct Pending {
  RedisClient::Reply done;
};

// hiredis passes a null reply when the context goes away, and frees a real one after this returns,
// so the callback must copy what it keeps.
void answered(redisAsyncContext*, void* reply, void* data) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  if (p->done) p->done(static_cast<const redisReply*>(reply));
}

}  // namespace

void RedisClient::command(const std::vector<std::string>& args, Reply done) {
  if (!ctx_) {
    // Posted, so that the callback doesn't run inside command() itself.
    asio::post(ex_, [done = std::move(done)] { done(nullptr); });
    return;
  }
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  // Lengths go along with the pointers, so arguments may hold zero bytes. hiredis copies them into
  // its output buffer before the call returns.
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* p = new Pending{std::move(done)};
  // When hiredis refuses the command it won't call answered(), so the callback is taken back here
  // and answered with null.
  if (redisAsyncCommandArgv(ctx_, answered, p, static_cast<int>(argv.size()), argv.data(), lens.data()) != REDIS_OK) {
    Reply d = std::move(p->done);
    delete p;
    asio::post(ex_, [d = std::move(d)] { d(nullptr); });
  }
}

void RedisClient::subscribe(const std::string& channel, std::function<void(std::string_view)> on_message) {
  // Kept in the client, not the context. A subscription ends with its connection, which is why it
  // belongs in `ready`, run again on each connect.
  on_message_ = std::move(on_message);
  if (!ctx_) return;
  const char* argv[] = {"SUBSCRIBE", channel.c_str()};
  const std::size_t lens[] = {9, channel.size()};
  redisAsyncCommandArgv(
      ctx_,
      [](redisAsyncContext* ac, void* r, void*) {
        auto* self = static_cast<RedisClient*>(ac->data);
        const auto* reply = static_cast<const redisReply*>(r);
        // A message is an array of kind, channel and body. The confirmation of the subscription
        // also has three elements, but its kind isn't "message", so it is passed over.
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) return;
        const redisReply* kind = reply->element[0];
        const redisReply* body = reply->element[2];
        if (kind->type == REDIS_REPLY_STRING && std::string_view(kind->str, kind->len) == "message" &&
            body->type == REDIS_REPLY_STRING && self->on_message_)
          self->on_message_(std::string_view(body->str, body->len));
      },
      nullptr, 2, argv, lens);
}

void RedisClient::stop() {
  if (stopped_) return;
  // Set before the context is freed, since freeing it can run the disconnect callback, and lost()
  // must then not arm a retry.
  stopped_ = true;
  *alive_ = false;
  retry_.cancel();
  if (ctx_) {
    redisAsyncContext* c = ctx_;
    // Cleared first, so a command sent from a callback answered with null takes the path without a
    // connection.
    ctx_ = nullptr;
    c->data = this;
    redisAsyncFree(c);  // answers what is pending with null
  }
  up_ = false;
}

bool redis_call(const RedisAddress& address, const std::vector<std::string>& args, std::string& reply, std::string& error) {
  // Five seconds for connecting, and again for each read or write of the command.
  const timeval timeout{5, 0};
  redisContext* c = address.unix_path.empty() ? redisConnectWithTimeout(address.host.c_str(), address.port, timeout)
                                              : redisConnectUnixWithTimeout(address.unix_path.c_str(), timeout);
  if (!c || c->err) {
    error = c ? c->errstr : "no memory";
    if (c) redisFree(c);
    return false;
  }
  redisSetTimeout(c, timeout);
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* r = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()));
  // A null reply means the connection failed and the context holds the reason. Other reply types,
  // such as nil or an array, count as success and leave `reply` as it was.
  bool ok = r && r->type != REDIS_REPLY_ERROR;
  if (!r) error = c->errstr;
  else if (r->type == REDIS_REPLY_ERROR) error = std::string(r->str, r->len);
  else if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) reply.assign(r->str, r->len);
  else if (r->type == REDIS_REPLY_INTEGER) reply = std::to_string(r->integer);
  if (r) freeReplyObject(r);
  redisFree(c);
  return ok;
}

}  // namespace korv::server
