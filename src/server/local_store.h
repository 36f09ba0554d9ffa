// The rooms and matches of one server process: in memory, with the referee (Match) of each,
// written through a Journal (the embedded database, or nothing) so that a restarted
// process takes them up where they stood. Every seat is away after a restart, and the
// devices come back to them.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "server/journal.h"
#include "server/match.h"
#include "server/store.h"

namespace korv::server {

struct StoreLimits {
  double rejoin_seconds = 300;     // a seat waits this long for its absent player
  double room_seconds = 900;       // a room nobody joins closes after this long
  double second_end_seconds = 30;  // after one device's End, the other's may take this long
  double speed = 1;                // how many times real time a match may run
  std::optional<std::uint64_t> match_seed;  // tests and benchmarks: every match plays this seed
};

class LocalStore final : public MatchStore {
 public:
  // `post` runs a function on the server's thread, later. `now` is the clock of every call.
  LocalStore(Journal& journal, const StoreLimits& limits, std::function<void(std::function<void()>)> post, double now);
  ~LocalStore() override;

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
  bool accepting() const override { return !journal_.low_on_space(); }
  bool durable() const override;
  void close() override;

  std::size_t matches() const { return entries_.size(); }

 private:
  struct Entry;
  Entry* find(std::uint64_t id);
  // The entry, when `holder` holds `side` of it in a match that plays.
  Entry* playing(std::uint64_t id, net::Side side, const Holder& holder, Verdict& v);
  MatchInfo info(const Entry& e) const;
  std::string new_code();
  void finishing(Entry& e, net::Outcome outcome, int winner);
  void end_match(Entry& e, const std::string& over, const std::string& summary);
  // Ends a match the two devices no longer agree on: both are told why, from the frame where
  // they parted (`saying` ends where that frame's number goes).
  void stop_match(Entry& e, net::StopReason why, const std::string& saying, Verdict& v);
  // Runs `fn` on the server's thread once the journal has kept write `seq` (0: no write),
  // after everything queued before it.
  void later(std::uint64_t seq, std::function<void()> fn);
  void emit(std::uint64_t seq, StoreEvent e);
  void pump();

  Journal& journal_;
  StoreLimits limits_;
  std::function<void(std::function<void()>)> post_;
  std::map<std::uint64_t, std::unique_ptr<Entry>> entries_;
  std::map<std::string, std::uint64_t> codes_;  // rooms and matches not over, by code
  std::uint64_t next_id_ = 1;
  std::mt19937_64 rng_;
  double now_ = 0;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> queue_;
  bool pump_posted_ = false, closed_ = false;
};

}  // namespace korv::server
