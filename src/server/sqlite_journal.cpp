/*
 * Runs the match database on three connections, one for each thread that uses it: callers read
 * through main_, the writer commits through write_db_, and the checkpointer copies the log back
 * through checkpoint_db_. A call that changes a match only queues a closure and returns its
 * number; the writer runs all that is queued as one transaction, then raises committed_ and posts
 * on_commit. Commits follow the queue's order, so a write is on the disk once committed_ has
 * reached its number. m_ guards the queue and the flags the threads wake on, while logs_ and seq_
 * belong to the server's thread.
 */
#include "server/sqlite_journal.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>

namespace korv::server {

namespace {

// Batches and acts are kept in the order they came, in tables with no index to keep in
// match order: a commit appends to their last pages. Each match remembers where its
// batches and acts begin, so that at start one pass from the oldest match not over finds
// all that is needed.
constexpr const char* kSchema = R"(
CREATE TABLE matches(
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL, seed INTEGER NOT NULL, rounds INTEGER NOT NULL, wind INTEGER NOT NULL,
  left_name TEXT NOT NULL, left_colour INTEGER NOT NULL, left_key BLOB NOT NULL,
  right_name TEXT, right_colour INTEGER, right_key BLOB,
  created REAL NOT NULL, started REAL,
  state INTEGER NOT NULL,
  outcome INTEGER, winner INTEGER,
  away_left REAL, away_right REAL,
  over BLOB, summary TEXT, over_at REAL,
  batches_from INTEGER NOT NULL, acts_from INTEGER NOT NULL);
CREATE INDEX matches_by_state ON matches(state, over_at);
CREATE TABLE batches(
  match INTEGER NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL, handover INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE TABLE acts(
  match INTEGER NOT NULL, side INTEGER NOT NULL, kind INTEGER NOT NULL, frame INTEGER NOT NULL,
  hash INTEGER NOT NULL);
)";
// The layout above; a data folder kept by a server with another one is refused.
constexpr int kFormat = 2;

// The log of writes is copied back into the database once it holds this many pages.
constexpr int kCheckpointPages = 1000;
// Past this many (commits that never pause keep the log from starting over), the writer
// copies the little the thread has not yet copied itself, between two commits, and the
// log starts over with the next.
constexpr int kLogPagesMost = 4000;

// SQLite's integers are signed, so large ids, seeds and hashes go in with the same bits and are
// cast back when read: 2^64 - 1 is stored as -1. Comparisons inside SQL see the signed value.
std::int64_t as_int(std::uint64_t v) { return static_cast<std::int64_t>(v); }

}  // namespace

// One connection, its statements prepared once each.
struct SqliteJournal::Db {
  sqlite3* db = nullptr;
  // Keyed by the pointer, not the text, so pass string literals: a buffer reused for another query
  // would find the old query's statement.
  std::map<const char*, sqlite3_stmt*> statements;

  ~Db() {
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    if (db) sqlite3_close(db);
  }
  std::string error() const { return db ? sqlite3_errmsg(db) : "no database"; }
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // A statement ready to bind, reset after its last use.
  class Statement {
   public:
    explicit Statement(sqlite3_stmt* s) : s_(s) {}
    ~Statement() {
      if (s_) {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
      }
    }
    // Each bind fills the next ?, counted from 1, so calls must follow the order in the SQL. A
    // plain int is ambiguous between this and the double overload, hence std::int64_t{...} at the
    // callers.
    Statement& bind(std::int64_t v) { return ok(sqlite3_bind_int64(s_, ++at_, v)); }
    Statement& bind(double v) { return ok(sqlite3_bind_double(s_, ++at_, v)); }
    Statement& bind(const std::string& v) {
      return ok(sqlite3_bind_text(s_, ++at_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    Statement& blob(const void* p, std::size_t n) {
      return ok(sqlite3_bind_blob(s_, ++at_, p, static_cast<int>(n), SQLITE_TRANSIENT));
    }
    Statement& null() { return ok(sqlite3_bind_null(s_, ++at_)); }
    // Runs it to its end; the result code of the last step.
    int run() {
      // Null after a failed prepare or bind: the error reaches commit(), which rolls the group
      // back.
      if (!s_) return SQLITE_ERROR;
      int rc;
      while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {}
      return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    bool row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
    double real(int col) const { return sqlite3_column_double(s_, col); }
    bool is_null(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    std::string text(int col) const {
      const void* p = sqlite3_column_blob(s_, col);
      // The length comes from SQLite, so keys and batches holding zero bytes come back whole; NULL
      // and an empty value both give "".
      return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : "";
    }

   private:
    Statement& ok(int rc) {
      if (rc != SQLITE_OK) s_ = nullptr;  // cannot happen with the statements below
      return *this;
    }
    sqlite3_stmt* s_;
    int at_ = 0;
  };

  // Prepares the SQL at its first use and hands out the same sqlite3_stmt afterwards, so a query
  // must not be in use twice at once: both users would step and reset the same rows.
  Statement statement(const char* sql) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) return Statement(nullptr);
      it = statements.emplace(sql, st).first;
    }
    return Statement(it->second);
  }
};

namespace {

// Opens one connection with the settings all three share. SQLITE_OPEN_NOMUTEX leaves out SQLite's
// own locking, so a connection must be used by one thread at a time.
std::unique_ptr<SqliteJournal::Db> connect(const std::string& path, std::string& error) {
  auto d = std::make_unique<SqliteJournal::Db>();
  if (sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "cannot open " + path + ": " + d->error();
    return nullptr;
  }
  sqlite3_busy_timeout(d->db, 10000);
  // WAL: readers and the writer do not wait on each other; FULL: a commit is on the disk
  // before it is answered, whatever happens to the machine after.
  if (!d->exec("PRAGMA journal_mode=WAL") || !d->exec("PRAGMA synchronous=FULL") ||
      !d->exec("PRAGMA journal_size_limit=16777216") || !d->exec("PRAGMA wal_autocheckpoint=0")) {
    error = "cannot set up " + path + ": " + d->error();
    return nullptr;
  }
  return d;
}

}  // namespace

SqliteJournal::SqliteJournal(const Options& options, Post post, Log log)
    : options_(options), post_(std::move(post)), log_(std::move(log)) {
  path_ = (std::filesystem::path(options_.dir) / "matches.db").string();
  reserve_path_ = (std::filesystem::path(options_.dir) / "reserve").string();
}

std::unique_ptr<SqliteJournal> SqliteJournal::open(const Options& options, Post post, Log log, std::string& error) {
  std::unique_ptr<SqliteJournal> j(new SqliteJournal(options, std::move(post), std::move(log)));
  std::error_code ec;
  std::filesystem::create_directories(options.dir, ec);
  if (ec) {
    error = "cannot make the data folder " + options.dir + ": " + ec.message();
    return nullptr;
  }
  if (!(j->main_ = connect(j->path_, error))) return nullptr;
  Db& m = *j->main_;
  // Takes the write lock before looking, so that two servers starting on a new folder at once
  // cannot both find it empty and create the tables.
  if (!m.exec("BEGIN IMMEDIATE")) {
    error = "cannot set up " + j->path_ + ": " + m.error();
    return nullptr;
  }
  std::int64_t format = 0, tables = 0;
  {
    auto v = m.statement("PRAGMA user_version");
    if (v.row()) format = v.integer(0);
  }
  {
    auto t = m.statement("SELECT COUNT(*) FROM sqlite_master");
    if (t.row()) tables = t.integer(0);
  }
  // Tables and format number go in with one commit, so a crash part-way leaves an empty database,
  // not a layout without its number. A database with tables but another number, 0 included, is
  // refused below.
  if (tables == 0) {
    const std::string set = "PRAGMA user_version=" + std::to_string(kFormat);
    if (!m.exec(kSchema) || !m.exec(set.c_str()) || !m.exec("COMMIT")) {
      error = "cannot set up " + j->path_ + ": " + m.error();
      m.exec("ROLLBACK");
      return nullptr;
    }
  } else {
    m.exec("COMMIT");
    if (format != kFormat) {
      error = "the data folder " + options.dir + " holds matches kept by another version of the server (format " +
              std::to_string(format) + ", this one keeps format " + std::to_string(kFormat) +
              "): move it away or give another --data";
      return nullptr;
    }
  }
  // The hook below has to be set after connect(): wal_autocheckpoint is built on the same hook,
  // and setting it later would replace this one.
  if (!(j->write_db_ = connect(j->path_, error)) || !(j->checkpoint_db_ = connect(j->path_, error))) return nullptr;
  // The writer copies nothing back itself: past kCheckpointPages it wakes the thread that does.
  sqlite3_wal_hook(
      j->write_db_->db,
      [](void* self, sqlite3*, const char*, int pages) {
        auto* p = static_cast<SqliteJournal*>(self);
        // Runs on the writer's thread as part of its COMMIT, so log_pages_ needs no lock;
        // checkpoint_wanted_ is shared with the checkpointer and does.
        p->log_pages_ = pages;
        if (pages >= kCheckpointPages) {
          {
            std::lock_guard<std::mutex> lock(p->m_);
            p->checkpoint_wanted_ = true;
          }
          p->checkpoint_wake_.notify_one();
        }
        return SQLITE_OK;
      },
      j.get());
  if (options.max_db_bytes > 0) {
    // The database's own limit stands in for the disk's size; the reserve is the part of
    // it kept back.
    const std::int64_t page = 4096;
    // With a limit of 100 MiB and a reserve of 64 MiB, the writer starts with 36 MiB, or 9216
    // pages, and release_reserve() raises that to 25600. The count is at least 1 even when the
    // reserve exceeds the limit.
    const std::int64_t reserve = static_cast<std::int64_t>(options.reserve_mb * 1024 * 1024);
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(std::max<std::int64_t>(1, (options.max_db_bytes - reserve) / page));
    j->write_db_->exec(pragma.c_str());
  } else {
    j->make_reserve();
  }
  // The threads start last: they use the connections, the hook and the reserve's state without a
  // lock.
  j->writer_thread_ = std::thread([p = j.get()] { p->writer(); });
  j->checkpoint_thread_ = std::thread([p = j.get()] { p->checkpointer(); });
  return j;
}

SqliteJournal::~SqliteJournal() { close(); }

std::string SqliteJournal::describe() const { return "in " + path_ + " (SQLite, WAL)"; }

void SqliteJournal::tell(const std::string& line) {
  post_([log = log_, line] { log(line); });
}

// Runs in open() before the writer starts and afterwards on the writer's thread, so reserve_given_
// needs no lock. A reserve file that is still there is simply kept.
void SqliteJournal::make_reserve() {
  if (options_.reserve_mb <= 0) return;
  const off_t size = static_cast<off_t>(options_.reserve_mb * 1024 * 1024);
  const int fd = ::open(reserve_path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // posix_fallocate takes real disk blocks, where setting the size alone could leave a sparse file
  // that holds nothing back.
  const bool made = fd >= 0 && posix_fallocate(fd, 0, size) == 0;
  if (fd >= 0) ::close(fd);
  if (!made) {
    ::unlink(reserve_path_.c_str());
    low_ = true;
    reserve_given_ = true;
    tell("the data's disk has no room for the reserve: no new matches until it has");
    return;
  }
  low_ = false;
  reserve_given_ = false;
}

// True once for each reserve, and the caller commits again at once. After that it is false until
// make_reserve() succeeds, and the caller waits between tries.
bool SqliteJournal::release_reserve() {
  low_ = true;
  if (reserve_given_) return false;
  reserve_given_ = true;
  if (options_.max_db_bytes > 0) {
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(options_.max_db_bytes / 4096);
    write_db_->exec(pragma.c_str());
  } else {
    ::unlink(reserve_path_.c_str());
  }
  tell("the data's disk is full: its reserve goes to the matches under way, and no new match starts until there is room");
  return true;
}

// Queues the write and answers its number, 1 for the first. The number is not kept with the write:
// the writer only counts what it commits, so every write must be queued here, from one thread, to
// keep the two in step.
std::uint64_t SqliteJournal::write(Write w) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(m_);
    queue_.push_back(std::move(w));
    // Read under the lock: a writer that is not idle looks at the queue again before it sleeps, so
    // no wake-up is missed.
    wake = writer_idle_;  // while it commits, it takes what came in its next group anyway
  }
  if (wake) wake_.notify_one();
  return ++seq_;
}

// Keeps all of the group or none: if the third of five writes fails, the first two are undone with
// it. The group itself is left unchanged, so the caller can run it again.
bool SqliteJournal::commit(std::deque<Write>& group) {
  Db& d = *write_db_;
  if (!d.exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (Write& w : group)
    if (w(d) != SQLITE_OK) {
      ok = false;
      break;
    }
  if (ok && d.exec("COMMIT")) return true;
  // Read before ROLLBACK, whose own result would replace it.
  const int rc = sqlite3_errcode(d.db);
  d.exec("ROLLBACK");
  failure_ = rc;
  return false;
}

// Takes the whole queue each turn and commits it as one transaction. The wait ends after five
// seconds even with nothing queued, so that a low disk is looked at again while no match writes.
void SqliteJournal::writer() {
  std::uint64_t written = 0;
  auto last_check = std::chrono::steady_clock::now();
  for (;;) {
    std::deque<Write> group;
    {
      std::unique_lock<std::mutex> lock(m_);
      writer_idle_ = true;
      wake_.wait_for(lock, std::chrono::seconds(5), [&] { return stopping_ || !queue_.empty(); });
      writer_idle_ = false;
      // Stopping alone does not end the loop: writes still queued are taken and tried first.
      if (queue_.empty() && stopping_) return;
      group.swap(queue_);
    }
    if (low_ && options_.max_db_bytes == 0 && std::chrono::steady_clock::now() - last_check > std::chrono::seconds(5)) {
      // Room again for the reserve and as much besides: new matches may start again.
      last_check = std::chrono::steady_clock::now();
      struct statvfs fs;
      // A reserve of 64 asks for more than 128 MiB free, so at least as much again is left once it
      // is taken.
      const double need = 2 * options_.reserve_mb * 1024 * 1024;
      if (statvfs(options_.dir.c_str(), &fs) == 0 && static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) > need) {
        make_reserve();
        if (!low_) {
          tell("the data's disk has room again: new matches may start");
        }
      }
    }
    if (group.empty()) continue;
    // A group that cannot be kept is tried again, never dropped: its matches wait for it.
    bool told = false;
    while (!commit(group)) {
      // The low byte is SQLite's primary code, so a more detailed code for a full disk matches
      // too. Giving up the reserve earns another try without the wait.
      if ((failure_ & 0xff) == SQLITE_FULL && release_reserve()) continue;
      low_ = true;
      if (!told) tell(std::string("the match database cannot keep what comes (") + sqlite3_errstr(failure_) + "): the matches wait");
      told = true;
      std::unique_lock<std::mutex> lock(m_);
      // Tries about once a second. close() cuts the wait short, and the group gets one last try,
      // with the lock let go so that write() is not held up.
      if (wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) {
        lock.unlock();
        if (!commit(group)) tell("stopping with writes the database could not keep");
        return;
      }
    }
    // Counts in step with seq_: after groups of 3 and 2 writes, committed_ is 5, and writes 1 to 5
    // are on the disk.
    written += group.size();
    committed_ = written;
    if (log_pages_ >= kLogPagesMost) {
      // Busy (the thread copies at this moment) costs nothing: it is tried after the next.
      log_pages_ = 0;
      sqlite3_wal_checkpoint_v2(write_db_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // At most one notice waits at a time. committed_ is stored first, so a notice already waiting
    // will see the new count.
    if (!commit_posted_.exchange(true))
      post_([this] {
        // Cleared before on_commit runs, so a commit that lands meanwhile posts a notice of its
        // own.
        commit_posted_ = false;
        if (on_commit) on_commit();
      });
  }
}

void SqliteJournal::checkpointer() {
  Db& d = *checkpoint_db_;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_);
      checkpoint_wake_.wait(lock, [&] { return stopping_ || checkpoint_wanted_; });
      if (stopping_) return;
      // Cleared before the copying starts, so growth during it asks for another round.
      checkpoint_wanted_ = false;
    }
    // Beside the commits: it copies what is committed and takes no lock they wait on. When
    // it has copied all, the writer's next commit starts the log from its start again.
    sqlite3_wal_checkpoint_v2(d.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

// A second call returns at once. The flag is set under the lock, so neither thread can miss it
// between its check and its sleep; joinable() covers an open() that failed before the threads
// started.
void SqliteJournal::close() {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  checkpoint_wake_.notify_all();
  if (writer_thread_.joinable()) writer_thread_.join();
  if (checkpoint_thread_.joinable()) checkpoint_thread_.join();
  // A notice posted earlier but run after this finds on_commit empty; it still reads this object,
  // which must be alive then.
  on_commit = nullptr;
}

// The starting rowids are worked out when the writer runs this: with 41 batches kept the match
// notes 42, with none 1. This has to be a match's first write, so that its batches and acts land
// at or after those rows; an UPDATE before it would change nothing and still report success.
std::uint64_t SqliteJournal::opened(const MatchRecord& r) {
  return write([r](Db& d) {
    return d.statement(
         "INSERT INTO matches(id, code, seed, rounds, wind, left_name, left_colour, left_key, created, state,"
         " batches_from, acts_from) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, 0,"
         " (SELECT IFNULL(MAX(rowid), 0) + 1 FROM batches), (SELECT IFNULL(MAX(rowid), 0) + 1 FROM acts))")
        .bind(as_int(r.id))
        .bind(r.code)
        .bind(as_int(r.seed))
        .bind(std::int64_t{r.setup.rounds})
        .bind(std::int64_t{r.setup.wind})
        .bind(r.players[0].name)
        .bind(std::int64_t{r.players[0].colour})
        .blob(r.keys[0].data(), r.keys[0].size())
        .bind(r.created)
        .run();
  });
}

// The states written in these statements are MatchState's numbers, 0 Waiting to 3 Over.
// Renumbering the enum would make load() misread matches already kept.
std::uint64_t SqliteJournal::joined(std::uint64_t id, const net::Player& joiner, const SecretHash& key, double started) {
  return write([=](Db& d) {
    return d.statement("UPDATE matches SET right_name = ?, right_colour = ?, right_key = ?, started = ?, state = 1 WHERE id = ?")
        .bind(joiner.name)
        .bind(std::int64_t{joiner.colour})
        .blob(key.data(), key.size())
        .bind(started)
        .bind(as_int(id))
        .run();
  });
}

std::uint64_t SqliteJournal::frames(std::uint64_t id, const net::Frames& batch, const std::string& bytes) {
  const std::uint64_t seq = write([id, first = batch.first, last = batch.last(), handover = batch.handover, bytes](Db& d) {
    return d.statement("INSERT INTO batches(match, first, last, handover, data) VALUES(?, ?, ?, ?, ?)")
        .bind(as_int(id))
        .bind(std::int64_t{first})
        .bind(std::int64_t{last})
        .bind(std::int64_t{handover ? 1 : 0})
        .blob(bytes.data(), bytes.size())
        .run();
  });
  // Goes to memory at once, before it is committed; its number lets fetch() hold it back until
  // committed_ gets there.
  logs_[id].add(batch.first, bytes, seq);
  return seq;
}

std::uint64_t SqliteJournal::act(std::uint64_t id, const Act& a) {
  return write([id, a](Db& d) {
    return d.statement("INSERT INTO acts(match, side, kind, frame, hash) VALUES(?, ?, ?, ?, ?)")
        .bind(as_int(id))
        .bind(std::int64_t{static_cast<int>(a.side)})
        .bind(std::int64_t{static_cast<int>(a.kind)})
        .bind(std::int64_t{a.frame})
        .bind(as_int(a.hash))
        .run();
  });
}

// A negative time means the player is here and is stored as NULL, which load() turns back into -1.
// Two statements are needed because a column's name cannot be bound.
std::uint64_t SqliteJournal::away(std::uint64_t id, net::Side side, double since) {
  return write([=](Db& d) {
    auto st = d.statement(side == net::Side::Left ? "UPDATE matches SET away_left = ? WHERE id = ?"
                                                  : "UPDATE matches SET away_right = ? WHERE id = ?");
    if (since < 0) st.null();
    else st.bind(since);
    return st.bind(as_int(id)).run();
  });
}

std::uint64_t SqliteJournal::finishing(std::uint64_t id, net::Outcome outcome, int winner) {
  return write([=](Db& d) {
    return d.statement("UPDATE matches SET state = 2, outcome = ?, winner = ? WHERE id = ?")
        .bind(std::int64_t{static_cast<int>(outcome)})
        .bind(std::int64_t{winner})
        .bind(as_int(id))
        .run();
  });
}

std::uint64_t SqliteJournal::over(std::uint64_t id, const std::string& over, const std::string& summary, double at) {
  // The rows stay in the database, so if the process ends before the write below is committed,
  // load() finds the match still under way and reads its input again.
  logs_.erase(id);  // replayed and judged: nothing reads its input again
  return write([=](Db& d) {
    return d.statement("UPDATE matches SET state = 3, over = ?, summary = ?, over_at = ? WHERE id = ?")
        .blob(over.data(), over.size())
        .bind(summary)
        .bind(at)
        .bind(as_int(id))
        .run();
  });
}

void SqliteJournal::fetch(std::uint64_t id, std::uint32_t from, MatchStore::Fetched done) {
  // Only what is committed: what a device is given must be there after a restart.
  std::vector<net::Frames> batches;
  // A match with no log in memory, such as one without input yet, answers ok with no batches.
  bool ok = true;
  if (auto it = logs_.find(id); it != logs_.end()) ok = it->second.read(from, committed_.load(), batches);
  post_([done = std::move(done), ok, batches = std::move(batches)]() mutable { done(ok, std::move(batches)); });
}

// MAX over an empty table gives one row holding NULL, which reads as 0.
std::uint64_t SqliteJournal::highest_id() {
  auto st = main_->statement("SELECT MAX(id) FROM matches");
  return st.row() ? static_cast<std::uint64_t>(st.integer(0)) : 0;
}

// Reads the matches first, then the batches and acts of those Playing or Finishing. It rebuilds
// logs_ from the database, so call it before new input is taken: batches still queued would drop
// out of memory.
std::vector<SavedMatch> SqliteJournal::load(double now, double recent) {
  std::vector<SavedMatch> out;
  Db& d = *main_;
  std::map<std::uint64_t, SavedMatch*> playing;  // filled below, once `out` stays put
  std::int64_t batches_from = std::numeric_limits<std::int64_t>::max(), acts_from = std::numeric_limits<std::int64_t>::max();
  auto st = d.statement(
      "SELECT id, code, seed, rounds, wind, left_name, left_colour, left_key, right_name, right_colour, right_key,"
      " created, started, state, outcome, winner, away_left, away_right, over, over_at, batches_from, acts_from"
      " FROM matches WHERE state < 3 OR over_at > ? ORDER BY id");
  // With now at 1000 and recent at 60, a match over at 950 comes back and one over at 930 does
  // not.
  st.bind(now - recent);
  while (st.row()) {
    SavedMatch s;
    MatchRecord& r = s.record;
    r.id = static_cast<std::uint64_t>(st.integer(0));
    r.code = st.text(1);
    r.seed = static_cast<std::uint64_t>(st.integer(2));
    r.setup.rounds = static_cast<std::uint8_t>(st.integer(3));
    r.setup.wind = static_cast<std::uint8_t>(st.integer(4));
    r.players[0] = {st.text(5), static_cast<std::uint8_t>(st.integer(6))};
    r.setup.colour = r.players[0].colour;
    const std::string left_key = st.text(7), right_key = st.text(10);
    if (left_key.size() == r.keys[0].size()) std::copy(left_key.begin(), left_key.end(), r.keys[0].begin());
    if (!st.is_null(8)) r.players[1] = {st.text(8), static_cast<std::uint8_t>(st.integer(9))};
    if (right_key.size() == r.keys[1].size()) std::copy(right_key.begin(), right_key.end(), r.keys[1].begin());
    r.created = st.real(11);
    r.started = st.is_null(12) ? -1 : st.real(12);
    // Held to 0..3 so that the cast gives a state the enum names.
    s.state = static_cast<MatchState>(std::min<std::int64_t>(3, std::max<std::int64_t>(0, st.integer(13))));
    s.outcome = static_cast<net::Outcome>(st.integer(14));
    s.winner = static_cast<int>(st.integer(15));
    s.away_since[0] = st.is_null(16) ? -1 : st.real(16);
    s.away_since[1] = st.is_null(17) ? -1 : st.real(17);
    s.over = st.text(18);
    s.over_at = st.real(19);
    if (s.state == MatchState::Playing || s.state == MatchState::Finishing) {
      // The lowest start wins: with matches noting 120 and 75, the pass begins at row 75, and rows
      // of matches not under way are skipped.
      batches_from = std::min(batches_from, st.integer(20));
      acts_from = std::min(acts_from, st.integer(21));
    }
    out.push_back(std::move(s));
  }
  for (SavedMatch& s : out)
    if (s.state == MatchState::Playing || s.state == MatchState::Finishing) playing[s.record.id] = &s;
  if (playing.empty()) return out;
  // One pass over the batches from the oldest match under way: they come back to memory,
  // and each match learns how far it got.
  logs_.clear();
  auto b = d.statement("SELECT match, first, last, handover, data FROM batches WHERE rowid >= ? ORDER BY rowid");
  b.bind(batches_from);
  while (b.row()) {
    const auto id = static_cast<std::uint64_t>(b.integer(0));
    auto it = playing.find(id);
    if (it == playing.end()) continue;
    SavedMatch& s = *it->second;
    // 0 is below every number write() gives, so these batches count as committed from the start.
    logs_[id].add(static_cast<std::uint32_t>(b.integer(1)), b.text(4), 0);
    // A batch ending at frame 119 makes next 120; max keeps it from going back.
    s.next = std::max(s.next, static_cast<std::uint32_t>(b.integer(2) + 1));
    s.handovers += b.integer(3) ? 1 : 0;
  }
  auto a = d.statement("SELECT match, side, kind, frame, hash FROM acts WHERE rowid >= ? ORDER BY rowid");
  a.bind(acts_from);
  while (a.row()) {
    auto it = playing.find(static_cast<std::uint64_t>(a.integer(0)));
    if (it == playing.end()) continue;
    it->second->acts.push_back(Act{a.integer(1) ? net::Side::Right : net::Side::Left,
                                   a.integer(2) ? Act::Kind::End : Act::Kind::Digest,
                                   static_cast<std::uint32_t>(a.integer(3)), static_cast<std::uint64_t>(a.integer(4))});
  }
  return out;
}

}  // namespace korv::server
