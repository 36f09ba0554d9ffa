// The embedded database under a LocalStore: SQLite in WAL mode, one file in the data
// folder. Writes go to a thread of their own and are committed in groups (whatever came
// while the last group was committing), so that a thousand matches cost a few commits a
// second, not twenty thousand. Batches of input are appended to one table in the order
// they came, so a group commit writes a few pages however many matches play; the batches
// of the matches under way are also kept in memory, and a rejoin's catch-up and the
// replay at a match's end read them there. At start one pass over the batches of the
// matches not over brings them back. Copying the log of writes back into the database
// runs on a thread and connection of its own and never holds a commit up. Every
// statement binds its values; no text from outside is ever part of one.
//
// A full disk: the journal keeps a reserve file of --reserve megabytes beside the
// database. When a commit finds the disk full it gives the reserve up and commits again,
// so the matches under way go on; it then says it is low on space (no new matches) until
// the disk has room for a new reserve. What never fits is retried, never dropped: a
// commit that cannot happen holds its matches up, it does not lose their input.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/journal.h"

namespace korv::server {

class SqliteJournal final : public Journal {
 public:
  struct Options {
    std::string dir;               // the data folder, made if need be
    double reserve_mb = 64;        // the reserve kept on the data's disk
    std::int64_t max_db_bytes = 0;  // the database's size limit (0: the disk's)
  };
  using Post = std::function<void(std::function<void()>)>;
  using Log = std::function<void(const std::string&)>;
  // Opens the database (made if need be); null, with `error`, when it cannot. `post` runs
  // a function on the server's thread; `log` writes a line of the server's log from there.
  static std::unique_ptr<SqliteJournal> open(const Options& options, Post post, Log log, std::string& error);
  ~SqliteJournal() override;

  std::uint64_t opened(const MatchRecord& r) override;
  std::uint64_t joined(std::uint64_t id, const net::Player& joiner, const SecretHash& key, double started) override;
  std::uint64_t frames(std::uint64_t id, const net::Frames& batch, const std::string& bytes) override;
  std::uint64_t act(std::uint64_t id, const Act& a) override;
  std::uint64_t away(std::uint64_t id, net::Side side, double since) override;
  std::uint64_t finishing(std::uint64_t id, net::Outcome outcome, int winner) override;
  std::uint64_t over(std::uint64_t id, const std::string& over, const std::string& summary, double at) override;
  std::uint64_t committed() const override { return committed_.load(); }
  void fetch(std::uint64_t id, std::uint32_t from, MatchStore::Fetched done) override;
  std::vector<SavedMatch> load(double now, double recent) override;
  std::uint64_t highest_id() override;
  bool low_on_space() const override { return low_.load(); }
  void close() override;
  std::string describe() const override;
  bool durable() const override { return true; }

  struct Db;  // one connection and its prepared statements

 private:
  SqliteJournal(const Options& options, Post post, Log log);
  using Write = std::function<int(Db&)>;  // answers SQLite's result code
  std::uint64_t write(Write w);
  void writer();
  void checkpointer();
  bool commit(std::deque<Write>& group);
  void make_reserve();
  bool release_reserve();
  void tell(const std::string& line);

  Options options_;
  Post post_;
  Log log_;
  std::string path_, reserve_path_;
  std::unique_ptr<Db> main_, write_db_, checkpoint_db_;
  std::map<std::uint64_t, BatchLog> logs_;  // the matches under way (server's thread)

  std::mutex m_;
  std::condition_variable wake_, checkpoint_wake_;
  std::deque<Write> queue_;
  std::uint64_t seq_ = 0;  // the last write numbered (server's thread)
  bool checkpoint_wanted_ = false;  // the log of writes has grown past its length
  bool stopping_ = false;
  bool writer_idle_ = false;  // the writer waits for work (and must be woken for it)
  std::atomic<std::uint64_t> committed_{0};
  std::atomic<bool> low_{false}, commit_posted_{false};
  bool reserve_given_ = false;  // the writer's: the reserve went to the matches under way
  int failure_ = 0;             // the writer's: why the last commit failed
  int log_pages_ = 0;           // the writer's: the log of writes' length after its last commit
  std::thread writer_thread_, checkpoint_thread_;
};

}  // namespace korv::server
