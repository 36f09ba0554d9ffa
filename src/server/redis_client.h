// A connection to a Redis server on the server's own Boost.Asio loop (hiredis's
// asynchronous client, its socket watched by Asio): commands are pipelined and answered in
// order; a lost connection comes back by itself, every second until it does. Another
// instance can subscribe to a channel instead.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct redisAsyncContext;
struct redisReply;

namespace korv::server {

// Where Redis listens: "redis://HOST:PORT" or "redis+unix:///PATH". False for anything else.
struct RedisAddress {
  std::string host;
  int port = 6379;
  std::string unix_path;  // set: a local socket instead
};
bool parse_redis_url(const std::string& url, RedisAddress& out);

class RedisClient {
 public:
  // A reply, or null when the connection was lost before it came.
  using Reply = std::function<void(const redisReply*)>;
  // Its handlers run on `ex` (a strand of the server's, say).
  RedisClient(boost::asio::any_io_executor ex, RedisAddress address);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  // Connects (and keeps connecting). `ready` runs each time a connection is made, before
  // any command sent after it: to load scripts, subscribe.
  void start(std::function<void()> ready);
  void command(const std::vector<std::string>& args, Reply done);
  // Messages of a channel this connection subscribed to (in `ready`).
  void subscribe(const std::string& channel, std::function<void(std::string_view)> on_message);
  bool up() const { return up_; }
  // Stops: what is pending is answered with null; nothing reconnects.
  void stop();

  struct Events;  // the socket's watch (redis_client.cpp)

 private:
  void connect();
  void lost();

  boost::asio::any_io_executor ex_;
  RedisAddress address_;
  boost::asio::steady_timer retry_;
  redisAsyncContext* ctx_ = nullptr;
  std::function<void()> ready_;
  std::function<void(std::string_view)> on_message_;
  bool up_ = false, stopped_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A blocking connection for the server's start: answers a command's reply as text, or
// false with `error`.
bool redis_call(const RedisAddress& address, const std::vector<std::string>& args, std::string& reply, std::string& error);

}  // namespace korv::server
