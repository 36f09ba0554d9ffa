// Rooms and matches in a Redis server that several server processes share: a device may
// reach any of them, the two devices of a match may sit on different ones, and a match
// outlives the process it was on. Each decision is one Lua script, atomic across the
// processes (redis_scripts.h); each process hears about the matches whose seats it holds
// on a channel of its own, and fetches their input from the match's log in Redis to relay
// it. Every process beats a heartbeat into Redis; when one stops, another gives its seats'
// players up as away and takes over the replays it left unfinished, so that every finished
// match is replayed by exactly one process.
#pragma once
#include <boost/asio/any_io_executor.hpp>

#include <map>
#include <memory>
#include <random>

#include "server/local_store.h"
#include "server/redis_client.h"
#include "server/store.h"

namespace korv::server {

class RedisStore final : public MatchStore {
 public:
  // Connects to Redis at `url` and loads the scripts; null, with `error`, when it cannot.
  // `process` names this server process among those that share the store.
  // Its work runs on `ex`, the server's game strand.
  static std::unique_ptr<RedisStore> open(boost::asio::any_io_executor ex, const std::string& url, const StoreLimits& limits,
                                          std::string process, double now, std::string& error);
  ~RedisStore() override;

  void open_room(const net::CreateRoom& setup, const net::Player& creator, const SecretHash& key, const Holder& holder,
                 double now, std::function<void(Opened)> done) override;
  void join_room(const std::string& code, const net::Player& joiner, const SecretHash& key, const Holder& holder,
                 double now, std::function<void(Joined)> done) override;
  void claim_seat(std::uint64_t match, const SecretHash& key, const Holder& holder, double now,
                  std::function<void(Claimed)> done) override;
  void release_seat(std::uint64_t match, net::Side side, const Holder& holder, double now) override;
  void frames(std::uint64_t match, net::Side side, const Holder& holder, const net::Frames& batch,
              const std::string& bytes, double now, Answer done) override;
  void digest(std::uint64_t match, net::Side side, const Holder& holder, const net::Digest& d, Answer done) override;
  void end(std::uint64_t match, net::Side side, const Holder& holder, const net::End& e, double now, Answer done) override;
  void leave(std::uint64_t match, net::Side side, const Holder& holder, net::Outcome how, double now) override;
  void fetch(std::uint64_t match, std::uint32_t from, Fetched done) override;
  void finished(std::uint64_t match, const std::string& over, const std::string& summary) override;
  void tick(double now) override;
  bool accepting() const override { return commands_.up(); }
  bool durable() const override { return true; }
  void close() override;

  std::string describe() const;

 private:
  RedisStore(boost::asio::any_io_executor ex, const RedisAddress& address, const StoreLimits& limits, std::string process);
  void eval(const std::string& script, const std::vector<std::string>& keys, const std::vector<std::string>& args,
            RedisClient::Reply done);
  void load_scripts();
  void heard(std::string_view message);
  void finish_job(const redisReply* fields);
  std::string holder_text(const Holder& h) const;
  void open_attempt(const net::CreateRoom& setup, const net::Player& creator, const SecretHash& key, const Holder& holder,
                    double now, std::function<void(Opened)> done, int tries);

  RedisAddress address_;
  StoreLimits limits_;
  std::string process_;
  RedisClient commands_, events_;
  std::map<std::string, std::string> sha_, source_;  // the scripts by name
  // Where the last fetch of a match's log ended: frames kept up to, entries of the log.
  std::map<std::uint64_t, std::pair<std::uint32_t, long long>> cursors_;
  // Rooms opened here whose match has not been seen to start. The start is told by a
  // message that can be lost (a channel's messages are sent once, to whoever listens
  // then): each tick looks again at the rooms still waiting.
  std::map<std::uint64_t, double> waiting_;  // when it was last looked at
  void started_if_so(std::uint64_t id, const redisReply* match);
  // The input counts lately heard of matches held here, and when. A message on the channel
  // and the answer to a command come on two connections, so the one can overtake the other:
  // frames told before the answer that seats their device (a join, a rejoin, a start) find
  // no device to go to, and the answer, looked up before they were kept, does not hold
  // them. Such an answer takes up what was heard.
  std::map<std::uint64_t, std::pair<std::uint32_t, double>> heard_next_;
  std::uint32_t with_heard(std::uint64_t id, std::uint32_t next) const;
  std::mt19937_64 rng_;
  double now_ = 0;
  bool ticking_ = false, closed_ = false;
};

}  // namespace korv::server
