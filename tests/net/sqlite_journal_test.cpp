// The SQLite journal on its own: what it kept comes back after it is opened again (the
// batches of matches under way, interleaved as they came, with their acts, and nothing of
// a match that is over), a catch-up is given only what is committed, and a data folder
// of an older layout is refused by name, never read as this one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/sqlite_journal.h"

namespace korv::server {
namespace {

// The server's thread, as the journal sees it: a queue of functions run by whoever waits.
struct Posts {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::function<void()>> queue;
  SqliteJournal::Post post() {
    return [this](std::function<void()> f) {
      std::lock_guard<std::mutex> lock(m);
      queue.push_back(std::move(f));
      cv.notify_all();
    };
  }
  // Runs what came until `done` holds, for at most ten seconds.
  bool run_until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      std::vector<std::function<void()>> now;
      {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_until(lock, end, [&] { return !queue.empty(); })) return done();
        now.swap(queue);
      }
      for (auto& f : now) f();
    }
    return true;
  }
};

struct Folder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("korv-journal-" + std::to_string(getpid()));
  Folder() { std::filesystem::remove_all(path); }
  ~Folder() { std::filesystem::remove_all(path); }
};

MatchRecord record(std::uint64_t id) {
  MatchRecord r;
  r.id = id;
  r.code = "ROOM" + std::to_string(id);
  r.seed = 40 + id;
  r.players[0] = {"Ann", 1};
  r.created = 1;
  return r;
}

std::uint64_t keep(SqliteJournal& j, std::uint64_t id, std::uint32_t first, std::uint16_t count, bool handover) {
  const net::Frames f{first, count, handover, {{0, {}}}};
  return j.frames(id, f, net::encode(net::ClientMessage{f}));
}

std::vector<std::uint32_t> firsts(SqliteJournal& j, Posts& posts, std::uint64_t id, std::uint32_t from) {
  bool answered = false, ok = false;
  std::vector<std::uint32_t> out;
  j.fetch(id, from, [&](bool good, std::vector<net::Frames> batches) {
    answered = true;
    ok = good;
    for (const net::Frames& b : batches) out.push_back(b.first);
  });
  EXPECT_TRUE(posts.run_until([&] { return answered; }));
  EXPECT_TRUE(ok);
  return out;
}

TEST(SqliteJournal, WhatItKeptComesBackAfterARestart) {
  Folder folder;
  Posts posts;
  std::string error;
  {
    auto j = SqliteJournal::open({folder.path.string(), 0, 0}, posts.post(), [](const std::string&) {}, error);
    ASSERT_TRUE(j) << error;
    for (std::uint64_t id : {1, 2, 3}) {
      j->opened(record(id));
      j->joined(id, {"Bob", 2}, SecretHash{}, 2);
    }
    // Three matches' batches interleaved, as a server playing them at once writes them.
    for (std::uint32_t f = 0; f < 400; f += 40)
      for (std::uint64_t id : {1, 2, 3}) keep(*j, id, f, 40, f % 80 == 40);
    j->act(1, Act{net::Side::Right, Act::Kind::Digest, 120, 99});
    j->act(2, Act{net::Side::Left, Act::Kind::End, 399, 0});
    // What the catch-up reads comes from memory, and only once it is committed.
    const std::uint64_t last = keep(*j, 1, 400, 10, false);
    ASSERT_TRUE(posts.run_until([&] { return j->committed() >= last; }));
    EXPECT_EQ(firsts(*j, posts, 1, 395), (std::vector<std::uint32_t>{360, 400}));
    j->finishing(3, net::Outcome::Played, 1);
    const std::uint64_t end = j->over(3, "over", "the left side won", 3);
    ASSERT_TRUE(posts.run_until([&] { return j->committed() >= end; }));
    EXPECT_TRUE(firsts(*j, posts, 3, 0).empty());
    j->close();
  }
  posts.queue.clear();  // the closed journal's own, never to run
  auto j = SqliteJournal::open({folder.path.string(), 0, 0}, posts.post(), [](const std::string&) {}, error);
  ASSERT_TRUE(j) << error;
  std::vector<SavedMatch> saved = j->load(4, 100);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].state, MatchState::Playing);
  EXPECT_EQ(saved[0].next, 410u);
  EXPECT_EQ(saved[0].handovers, 5u);
  ASSERT_EQ(saved[0].acts.size(), 1u);
  EXPECT_EQ(saved[0].acts[0].frame, 120u);
  EXPECT_EQ(saved[0].acts[0].hash, 99u);
  EXPECT_EQ(saved[1].next, 400u);
  ASSERT_EQ(saved[1].acts.size(), 1u);
  EXPECT_EQ(saved[1].acts[0].kind, Act::Kind::End);
  EXPECT_EQ(saved[2].state, MatchState::Over);
  EXPECT_EQ(saved[2].over, "over");
  EXPECT_EQ(firsts(*j, posts, 1, 0).size(), 11u);
  EXPECT_EQ(firsts(*j, posts, 2, 200), (std::vector<std::uint32_t>{200, 240, 280, 320, 360}));
  EXPECT_EQ(j->highest_id(), 3u);
  j->close();
}

TEST(SqliteJournal, AnOlderDataFolderIsRefusedByName) {
  Folder folder;
  std::filesystem::create_directories(folder.path);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path / "matches.db").string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE frames(match INTEGER, first INTEGER, PRIMARY KEY(match, first)) WITHOUT ROWID",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  Posts posts;
  std::string error;
  auto j = SqliteJournal::open({folder.path.string(), 0, 0}, posts.post(), [](const std::string&) {}, error);
  EXPECT_FALSE(j);
  EXPECT_NE(error.find(folder.path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("format 0"), std::string::npos) << error;
}

}  // namespace
}  // namespace korv::server
