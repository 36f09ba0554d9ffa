#include "server/sqlite_journal.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace korv::server {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS matches(
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL, seed INTEGER NOT NULL, rounds INTEGER NOT NULL, wind INTEGER NOT NULL,
  left_name TEXT NOT NULL, left_colour INTEGER NOT NULL, left_key BLOB NOT NULL,
  right_name TEXT, right_colour INTEGER, right_key BLOB,
  created REAL NOT NULL, started REAL,
  state INTEGER NOT NULL,
  outcome INTEGER, winner INTEGER,
  away_left REAL, away_right REAL,
  over BLOB, summary TEXT, over_at REAL);
CREATE INDEX IF NOT EXISTS matches_by_state ON matches(state, over_at);
CREATE TABLE IF NOT EXISTS frames(
  match INTEGER NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL, handover INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(match, first)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS acts(
  match INTEGER NOT NULL, side INTEGER NOT NULL, kind INTEGER NOT NULL, frame INTEGER NOT NULL,
  hash INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS acts_by_match ON acts(match);
)";

std::int64_t as_int(std::uint64_t v) { return static_cast<std::int64_t>(v); }

}  // namespace

// One connection, its statements prepared once each.
struct SqliteJournal::Db {
  sqlite3* db = nullptr;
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
      !d->exec("PRAGMA journal_size_limit=16777216")) {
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
  if (!j->main_->exec(kSchema)) {
    error = "cannot set up " + j->path_ + ": " + j->main_->error();
    return nullptr;
  }
  if (!(j->write_db_ = connect(j->path_, error)) || !(j->read_db_ = connect(j->path_, error))) return nullptr;
  // The writer keeps in memory the pages it keeps touching (one per match under way).
  if (!j->write_db_->exec("PRAGMA cache_size=-32768")) {
    error = "cannot set up " + j->path_ + ": " + j->write_db_->error();
    return nullptr;
  }
  j->long_log(true);
  if (options.max_db_bytes > 0) {
    // The database's own limit stands in for the disk's size; the reserve is the part of
    // it kept back.
    const std::int64_t page = 4096;
    const std::int64_t reserve = static_cast<std::int64_t>(options.reserve_mb * 1024 * 1024);
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(std::max<std::int64_t>(1, (options.max_db_bytes - reserve) / page));
    j->write_db_->exec(pragma.c_str());
  } else {
    j->make_reserve();
  }
  j->writer_thread_ = std::thread([p = j.get()] { p->writer(); });
  j->reader_thread_ = std::thread([p = j.get()] { p->reader(); });
  return j;
}

SqliteJournal::~SqliteJournal() { close(); }

std::string SqliteJournal::describe() const { return "in " + path_ + " (SQLite, WAL)"; }

void SqliteJournal::tell(const std::string& line) {
  post_([log = log_, line] { log(line); });
}

void SqliteJournal::make_reserve() {
  if (options_.reserve_mb <= 0) return;
  const off_t size = static_cast<off_t>(options_.reserve_mb * 1024 * 1024);
  const int fd = ::open(reserve_path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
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

void SqliteJournal::long_log(bool wanted) {
  // On a disk with room to spare, the writer copies its log of writes back into the
  // database only every 80 MB of it, not every 4 MB: a thousand matches' commits touch a
  // thousand pages each, and each copy holds up the commits behind it. Short of room, the
  // log stays short (it is reused from its start once copied back).
  struct statvfs fs;
  const bool room = wanted && options_.max_db_bytes == 0 && statvfs(options_.dir.c_str(), &fs) == 0 &&
                    static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) > 2.0 * 1024 * 1024 * 1024;
  write_db_->exec(room ? "PRAGMA wal_autocheckpoint=20000" : "PRAGMA wal_autocheckpoint=1000");
}

bool SqliteJournal::release_reserve() {
  low_ = true;
  if (reserve_given_) return false;
  reserve_given_ = true;
  long_log(false);
  if (options_.max_db_bytes > 0) {
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(options_.max_db_bytes / 4096);
    write_db_->exec(pragma.c_str());
  } else {
    ::unlink(reserve_path_.c_str());
  }
  tell("the data's disk is full: its reserve goes to the matches under way, and no new match starts until there is room");
  return true;
}

std::uint64_t SqliteJournal::write(Write w) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(m_);
    queue_.push_back(std::move(w));
    wake = writer_idle_;  // while it commits, it takes what came in its next group anyway
  }
  if (wake) wake_.notify_one();
  return ++seq_;
}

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
  const int rc = sqlite3_errcode(d.db);
  d.exec("ROLLBACK");
  failure_ = rc;
  return false;
}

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
      if (queue_.empty() && stopping_) return;
      group.swap(queue_);
    }
    if (low_ && options_.max_db_bytes == 0 && std::chrono::steady_clock::now() - last_check > std::chrono::seconds(5)) {
      // Room again for the reserve and as much besides: new matches may start again.
      last_check = std::chrono::steady_clock::now();
      struct statvfs fs;
      const double need = 2 * options_.reserve_mb * 1024 * 1024;
      if (statvfs(options_.dir.c_str(), &fs) == 0 && static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) > need) {
        make_reserve();
        if (!low_) {
          long_log(true);
          tell("the data's disk has room again: new matches may start");
        }
      }
    }
    if (group.empty()) continue;
    // A group that cannot be kept is tried again, never dropped: its matches wait for it.
    bool told = false;
    while (!commit(group)) {
      if ((failure_ & 0xff) == SQLITE_FULL && release_reserve()) continue;
      low_ = true;
      if (!told) tell(std::string("the match database cannot keep what comes (") + sqlite3_errstr(failure_) + "): the matches wait");
      told = true;
      std::unique_lock<std::mutex> lock(m_);
      if (wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) {
        lock.unlock();
        if (!commit(group)) tell("stopping with writes the database could not keep");
        return;
      }
    }
    written += group.size();
    committed_ = written;
    if (!commit_posted_.exchange(true))
      post_([this] {
        commit_posted_ = false;
        if (on_commit) on_commit();
      });
  }
}

void SqliteJournal::reader() {
  for (;;) {
    std::function<void(Db&)> job;
    {
      std::unique_lock<std::mutex> lock(m_);
      read_wake_.wait(lock, [&] { return stopping_ || !reads_.empty(); });
      if (reads_.empty()) return;
      job = std::move(reads_.front());
      reads_.pop_front();
    }
    job(*read_db_);
  }
}

void SqliteJournal::close() {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  read_wake_.notify_all();
  if (writer_thread_.joinable()) writer_thread_.join();
  if (reader_thread_.joinable()) reader_thread_.join();
  on_commit = nullptr;
}

std::uint64_t SqliteJournal::opened(const MatchRecord& r) {
  return write([r](Db& d) {
    return d.statement(
         "INSERT INTO matches(id, code, seed, rounds, wind, left_name, left_colour, left_key, created, state)"
         " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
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
  return write([id, first = batch.first, last = batch.last(), handover = batch.handover, bytes](Db& d) {
    return d.statement("INSERT OR REPLACE INTO frames(match, first, last, handover, data) VALUES(?, ?, ?, ?, ?)")
        .bind(as_int(id))
        .bind(std::int64_t{first})
        .bind(std::int64_t{last})
        .bind(std::int64_t{handover ? 1 : 0})
        .blob(bytes.data(), bytes.size())
        .run();
  });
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
  {
    std::lock_guard<std::mutex> lock(m_);
    reads_.push_back([this, id, from, done = std::move(done)](Db& d) mutable {
      std::vector<net::Frames> batches;
      bool ok = true;
      {
        auto st = d.statement("SELECT data FROM frames WHERE match = ? AND last >= ? ORDER BY first");
        st.bind(as_int(id)).bind(std::int64_t{from});
        while (st.row()) {
          net::DecodedClient m = net::decode_client(st.text(0));
          auto* f = std::get_if<net::Frames>(&m.message);
          if (!m.ok() || !f) {
            ok = false;  // not what was written: the file was damaged
            break;
          }
          batches.push_back(std::move(*f));
        }
      }
      post_([done = std::move(done), ok, batches = std::move(batches)]() mutable { done(ok, std::move(batches)); });
    });
  }
  read_wake_.notify_one();
}

std::uint64_t SqliteJournal::highest_id() {
  auto st = main_->statement("SELECT MAX(id) FROM matches");
  return st.row() ? static_cast<std::uint64_t>(st.integer(0)) : 0;
}

std::vector<SavedMatch> SqliteJournal::load(double now, double recent) {
  std::vector<SavedMatch> out;
  Db& d = *main_;
  auto st = d.statement(
      "SELECT id, code, seed, rounds, wind, left_name, left_colour, left_key, right_name, right_colour, right_key,"
      " created, started, state, outcome, winner, away_left, away_right, over, over_at"
      " FROM matches WHERE state < 3 OR over_at > ? ORDER BY id");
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
    s.state = static_cast<MatchState>(std::min<std::int64_t>(3, std::max<std::int64_t>(0, st.integer(13))));
    s.outcome = static_cast<net::Outcome>(st.integer(14));
    s.winner = static_cast<int>(st.integer(15));
    s.away_since[0] = st.is_null(16) ? -1 : st.real(16);
    s.away_since[1] = st.is_null(17) ? -1 : st.real(17);
    s.over = st.text(18);
    s.over_at = st.real(19);
    out.push_back(std::move(s));
  }
  for (SavedMatch& s : out) {
    if (s.state != MatchState::Playing && s.state != MatchState::Finishing) continue;
    auto f = d.statement("SELECT MAX(last), SUM(handover) FROM frames WHERE match = ?");
    f.bind(as_int(s.record.id));
    if (f.row() && !f.is_null(0)) {
      s.next = static_cast<std::uint32_t>(f.integer(0) + 1);
      s.handovers = static_cast<std::uint32_t>(f.integer(1));
    }
    auto a = d.statement("SELECT side, kind, frame, hash FROM acts WHERE match = ? ORDER BY rowid");
    a.bind(as_int(s.record.id));
    while (a.row())
      s.acts.push_back(Act{a.integer(0) ? net::Side::Right : net::Side::Left,
                           a.integer(1) ? Act::Kind::End : Act::Kind::Digest, static_cast<std::uint32_t>(a.integer(2)),
                           static_cast<std::uint64_t>(a.integer(3))});
  }
  return out;
}

}  // namespace korv::server
