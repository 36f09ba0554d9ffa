// What a LocalStore writes down so that its matches outlive the process: rooms as they open
// and fill, every batch of input, the digests and ends the referee took, who is away, and
// how each match ended. Writes are numbered in order; committed() tells how far they are
// durable, and the store answers a device only once what it answers about is.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "server/store.h"

namespace korv::server {

struct MatchRecord {
  std::uint64_t id = 0;
  std::string code;
  std::uint64_t seed = 0;
  net::CreateRoom setup;
  net::Player players[2];
  SecretHash keys[2]{};  // the seats' secrets' hashes (the right one once joined)
  double created = 0;
  double started = -1;  // < 0: the room waits
};

// A digest or an end the referee took, in the order they came (it matters to the referee).
struct Act {
  enum class Kind : std::uint8_t { Digest = 0, End = 1 };
  net::Side side = net::Side::Left;
  Kind kind = Kind::Digest;
  std::uint32_t frame = 0;
  std::uint64_t hash = 0;
};

// A match as the journal gives it back at start.
struct SavedMatch {
  MatchRecord record;
  MatchState state = MatchState::Waiting;
  net::Outcome outcome = net::Outcome::Played;  // Finishing: how
  int winner = 0;
  std::uint32_t next = 0;       // frames kept
  std::uint32_t handovers = 0;  // batches that passed the turn
  std::vector<Act> acts;
  double away_since[2] = {-1, -1};
  std::string over;
  double over_at = 0;
};

// A match's batches of input in memory, in the order they came, each with the number of
// the write that keeps it: what a rejoin's catch-up and the replay read while it plays.
class BatchLog {
 public:
  void add(std::uint32_t first, const std::string& bytes, std::uint64_t seq);
  // Into `out`, the batches from the one that holds frame `from` on, among those kept by
  // write `upto`; false when one does not read back as a batch (damaged on the disk).
  bool read(std::uint32_t from, std::uint64_t upto, std::vector<net::Frames>& out) const;
  bool empty() const { return index_.empty(); }

 private:
  struct Entry {
    std::uint32_t first;
    std::size_t at;
    std::uint64_t seq;
  };
  std::string bytes_;  // each batch: u32 length, then the message
  std::vector<Entry> index_;
};

class Journal {
 public:
  virtual ~Journal() = default;
  // Each write answers its number; numbers rise by one from 1.
  virtual std::uint64_t opened(const MatchRecord& r) = 0;
  virtual std::uint64_t joined(std::uint64_t id, const net::Player& joiner, const SecretHash& key, double started) = 0;
  virtual std::uint64_t frames(std::uint64_t id, const net::Frames& batch, const std::string& bytes) = 0;
  virtual std::uint64_t act(std::uint64_t id, const Act& a) = 0;
  virtual std::uint64_t away(std::uint64_t id, net::Side side, double since) = 0;  // since < 0: back
  virtual std::uint64_t finishing(std::uint64_t id, net::Outcome outcome, int winner) = 0;
  virtual std::uint64_t over(std::uint64_t id, const std::string& over, const std::string& summary, double at) = 0;
  // Every write up to this number is durable. Any thread may read it.
  virtual std::uint64_t committed() const = 0;
  // Called on the server's thread whenever committed() has risen.
  std::function<void()> on_commit;
  // A match's input from frame `from` on, as the writes before this call left it.
  virtual void fetch(std::uint64_t id, std::uint32_t from, MatchStore::Fetched done) = 0;
  // At start: the matches not over, and those that ended within `recent` seconds of `now`.
  virtual std::vector<SavedMatch> load(double now, double recent) = 0;
  // The highest match number it ever kept (0: none), so that numbers are never used twice.
  virtual std::uint64_t highest_id() = 0;
  // The storage runs low: no new matches should start.
  virtual bool low_on_space() const = 0;
  // Everything written is durable; no callback runs after this.
  virtual void close() = 0;
  // Where it keeps things, for the log.
  virtual std::string describe() const = 0;
  // What it keeps outlives the process.
  virtual bool durable() const = 0;
};

// Keeps the logs of matches in memory, as the messages came, and forgets a match once it
// ends: nothing survives the process.
class MemoryJournal final : public Journal {
 public:
  explicit MemoryJournal(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {}
  std::uint64_t opened(const MatchRecord&) override { return ++seq_; }
  std::uint64_t joined(std::uint64_t, const net::Player&, const SecretHash&, double) override { return ++seq_; }
  std::uint64_t frames(std::uint64_t id, const net::Frames& batch, const std::string& bytes) override;
  std::uint64_t act(std::uint64_t, const Act&) override { return ++seq_; }
  std::uint64_t away(std::uint64_t, net::Side, double) override { return ++seq_; }
  std::uint64_t finishing(std::uint64_t, net::Outcome, int) override { return ++seq_; }
  std::uint64_t over(std::uint64_t id, const std::string&, const std::string&, double) override;
  std::uint64_t committed() const override { return seq_; }
  void fetch(std::uint64_t id, std::uint32_t from, MatchStore::Fetched done) override;
  std::vector<SavedMatch> load(double, double) override { return {}; }
  std::uint64_t highest_id() override { return 0; }
  bool low_on_space() const override { return false; }
  void close() override {}
  std::string describe() const override { return "in memory (nothing survives a restart)"; }
  bool durable() const override { return false; }
  std::size_t matches() const { return logs_.size(); }

 private:
  std::function<void(std::function<void()>)> post_;
  std::uint64_t seq_ = 0;
  std::map<std::uint64_t, BatchLog> logs_;
};

}  // namespace korv::server
