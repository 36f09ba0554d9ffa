// The stores decide alike: one script of rooms, seats, input, digests, ends and time-outs
// played against the process's own store and against the Redis one shared by processes
// gives the same answers and the same events, step by step, and the answers are the
// referee's rules.
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "server/journal.h"
#include "server/local_store.h"
#include "server/redis_store.h"
#include "support/redis_process.h"

namespace korv::server {
namespace {

using net::Side;
namespace asio = boost::asio;

// Two calls with the same number give the same secret, which is how a later claim proves a seat:
// key(1) is Ann's, key(2) is Bob's, and key(7) is given to nobody.
SecretHash key(int n) {
  SecretHash h{};
  h[0] = static_cast<std::uint8_t>(n);
  return h;
}

// Covers frames first to first + count - 1, so batch(60, 3) is frames 60 to 62 and the next batch
// has to start at 63.
net::Frames batch(std::uint32_t first, std::uint16_t count, bool handover = false) {
  return net::Frames{first, count, handover, {{0, {}}}};
}

const char* status_name(MatchStore::Verdict::Status s) {
  switch (s) {
    case MatchStore::Verdict::Status::Ok: return "ok";
    case MatchStore::Verdict::Status::Refused: return "refused";
    case MatchStore::Verdict::Status::Stale: return "stale";
    case MatchStore::Verdict::Status::Lost: return "lost";
    case MatchStore::Verdict::Status::Failed: return "failed";
  }
  // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
  // when a new status is left unnamed.
  return "?";
}

const char* kind_name(StoreEvent::Kind k) {
  switch (k) {
    case StoreEvent::Kind::Started: return "started";
    case StoreEvent::Kind::Frames: return "frames";
    case StoreEvent::Kind::Away: return "away";
    case StoreEvent::Kind::Back: return "back";
    case StoreEvent::Kind::Replaced: return "replaced";
    case StoreEvent::Kind::Left: return "left";
    case StoreEvent::Kind::Over: return "over";
    case StoreEvent::Kind::Finish: return "finish";
    case StoreEvent::Kind::Expired: return "expired";
  }
  return "?";
}

// Drives a store on a loop of its own and writes down, step by step, what it answers and
// what it tells.
struct Script {
  asio::io_context io;
  // Keeps the loop from running out of work. Without it, run_for would return at once when nothing
  // is pending and leave the context stopped, so later calls would run nothing.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::unique_ptr<MatchStore> store;
  std::vector<std::string> steps, events;
  // Goes into each holder, so it has to be the same name the store was opened with: empty for the
  // local store, "p1" for the shared one.
  std::string process;
  // A made-up clock in seconds that the script never moves. Later moments are passed as now plus
  // an offset, so both stores see the same times however long the run takes.
  double now = 1000;
  std::uint64_t match = 0;

  explicit Script(std::string proc) : process(std::move(proc)) {}
  void listen() {
    // Match ids and room codes are left out of the text, so the two transcripts can be equal even
    // where the stores number or name their matches differently.
    store->on_event = [this](const StoreEvent& e) {
      std::ostringstream o;
      o << kind_name(e.kind) << " " << static_cast<int>(e.side);
      if (e.kind == StoreEvent::Kind::Frames) o << " next " << e.next;
      if (e.kind == StoreEvent::Kind::Left) o << " outcome " << static_cast<int>(e.outcome) << (e.timed_out ? " late" : "");
      if (e.kind == StoreEvent::Kind::Replaced) o << " conn " << e.holder.conn;
      if (e.kind == StoreEvent::Kind::Over) o << " " << (e.over.empty() ? "-" : std::to_string(int(e.over[0])));
      if (e.kind == StoreEvent::Kind::Finish)
        o << " outcome " << static_cast<int>(e.job.outcome) << " winner " << e.job.winner << " last " << e.job.last_frame;
      events.push_back(o.str());
    };
  }
  Holder holder(std::uint64_t conn, std::uint64_t device = 0, std::uint32_t attempt = 0) const {
    return Holder{process, conn, device, attempt};
  }
  // Runs the loop until `done` is set (and a little longer, for the events it caused).
  void settle(const bool& done, int longest_ms = 2000) {
    // `done` is a reference to the caller's flag, set by an answer that runs inside run_for. If no
    // answer comes, the wait ends after about two seconds and the script goes on; a missing step
    // then shows up in the comparison.
    for (int i = 0; i < longest_ms && !done; ++i) io.run_for(std::chrono::milliseconds(1));
    io.run_for(std::chrono::milliseconds(15));
    // Sorted because the order in which events of one step arrive is not part of what is compared.
    // Expected lines therefore list them alphabetically, "finish" before "left".
    std::sort(events.begin(), events.end());
    std::string line;
    for (const std::string& e : events) line += " [" + e + "]";
    events.clear();
    // Events join the newest step, so a step has to be written before settle gets here.
    steps.back() += line;
  }
  // The step is written when the answer comes, and settle then adds the events, giving lines such
  // as "left ends: ok [finish ...]".
  void verdict(const std::string& what, const std::function<void(MatchStore::Answer)>& call) {
    bool done = false;
    call([&](MatchStore::Verdict v) {
      steps.push_back(what + ": " + status_name(v.status) + (v.stopped.empty() ? "" : " stopped"));
      done = true;
    });
    settle(done);
  }
  // For calls that give no answer: the step is written first, and the flag stays false so that the
  // loop runs its full 30 turns and late events are still caught.
  void quiet(const std::string& what, const std::function<void()>& call) {
    steps.push_back(what);
    call();
    bool never = false;
    settle(never, 30);
  }
};

void play(Script& s) {
  MatchStore& st = *s.store;
  bool done = false;
  std::string code;
  st.open_room(net::CreateRoom{3, 0, 1}, {"Ann", 1}, key(1), s.holder(1), s.now, [&](MatchStore::Opened o) {
    s.steps.push_back(std::string("open: ") + (o.ok ? "ok" : "no"));
    s.match = o.id;
    code = o.code;
    done = true;
  });
  s.settle(done);
  auto join = [&](const std::string& c, std::uint64_t conn) {
    done = false;
    st.join_room(c, {"Bob", 2}, key(2), s.holder(conn), s.now, [&](MatchStore::Joined j) {
      s.steps.push_back("join: " + std::to_string(static_cast<int>(j.status)) + " " + j.info.players[0].name);
      done = true;
    });
    s.settle(done);
  };
  // No room has this code. The third join below uses the right code, but by then the second seat
  // is taken by connection 2.
  join("ZZZZZ", 2);
  join(code, 2);
  join(code, 3);
  const std::uint64_t m = s.match;
  auto frames = [&](const char* what, Side side, std::uint64_t conn, net::Frames b, double at) {
    s.verdict(what, [&](MatchStore::Answer a) { st.frames(m, side, s.holder(conn), b, net::encode(net::ClientMessage{b}), at, a); });
  };
  auto digest = [&](const char* what, Side side, std::uint64_t conn, std::uint32_t f, std::uint64_t h) {
    s.verdict(what, [&](MatchStore::Answer a) { st.digest(m, side, s.holder(conn), net::Digest{f, h}, a); });
  };
  auto end = [&](const char* what, Side side, std::uint64_t conn, std::uint32_t f) {
    s.verdict(what, [&](MatchStore::Answer a) { st.end(m, side, s.holder(conn), net::End{f}, s.now, a); });
  };
  // Left has the turn first, so right is refused even at frame 0. The times then follow the
  // frames, one second for each 60: 0-59 at +1, 60-119 at +2, 120-179 at +3.
  frames("right first", Side::Right, 2, batch(0, 3), s.now + 1);
  frames("left 0-59", Side::Left, 1, batch(0, 60), s.now + 1);
  frames("a gap", Side::Left, 1, batch(61, 3), s.now + 1);
  frames("not its seat", Side::Left, 9, batch(60, 3), s.now + 1);
  // Right seat, right connection and the expected frame 60, so only the length can get it refused.
  frames("far ahead", Side::Left, 1, batch(60, 1024), s.now + 1);
  // Ends at frame 119 and passes the turn, so from 120 on left is refused and right is accepted.
  frames("handover", Side::Left, 1, batch(60, 60, true), s.now + 2);
  frames("left after it", Side::Left, 1, batch(120, 3), s.now + 2);
  frames("right 120-179", Side::Right, 2, batch(120, 60), s.now + 3);
  digest("off the interval", Side::Left, 1, 61, 1);
  // Only frames 0 to 179 have been kept by now, so there is no frame 240 to vouch for.
  digest("not sent", Side::Left, 1, 240, 1);
  digest("left 60", Side::Left, 1, 60, 5);
  digest("again", Side::Left, 1, 60, 5);
  digest("right 60", Side::Right, 2, 60, 5);

  // Seats: a wrong secret, the right one from a new connection, an older attempt of it.
  auto claim = [&](const char* what, int k, std::uint64_t conn, std::uint64_t device, std::uint32_t attempt) {
    done = false;
    st.claim_seat(m, key(k), s.holder(conn, device, attempt), s.now, [&](MatchStore::Claimed c) {
      s.steps.push_back(std::string(what) + ": " + std::to_string(static_cast<int>(c.status)) + " side " +
                        std::to_string(static_cast<int>(c.side)) + " next " + std::to_string(c.info.next));
      done = true;
    });
    s.settle(done);
  };
  claim("wrong secret", 7, 4, 1, 1);
  // Connection 4 takes the seat from connection 2, which is told it was replaced. The next claim
  // is from the same device 50 but with attempt 1, below the 2 already seated, so it cannot take
  // the seat back.
  claim("right's secret", 2, 4, 50, 2);
  claim("an older attempt", 2, 5, 50, 1);
  // Connection 2 no longer holds the seat, so its going must not mark right as away; only
  // connection 4's does.
  s.quiet("the old connection goes", [&] { st.release_seat(m, Side::Right, s.holder(2), s.now); });
  s.quiet("the new one goes", [&] { st.release_seat(m, Side::Right, s.holder(4, 50, 2), s.now); });
  claim("it comes back", 2, 6, 50, 3);
  // This holder leaves device and attempt at zero although the seat was claimed with 50 and 3: a
  // seated player is known by the connection.
  frames("right again", Side::Right, 6, batch(180, 60), s.now + 4);
  digest("right 120", Side::Right, 6, 120, 8);
  // Frames up to 239 are kept, so 200 is not the last one. The match finishes only when both sides
  // have named 239.
  end("right ends early", Side::Right, 6, 200);
  end("right ends", Side::Right, 6, 239);
  end("left ends", Side::Left, 1, 239);
  frames("after the end", Side::Right, 6, batch(240, 3), s.now + 4);
}

// A second match: one player's digest differs, the next match one is never back in time.
void play_more(Script& s, bool out_of_step) {
  MatchStore& st = *s.store;
  bool done = false;
  std::string code;
  // The open below writes no step of its own, so this line is there to take its events.
  s.steps.push_back("another match");
  st.open_room(net::CreateRoom{3, 0, 1}, {"Ann", 1}, key(1), s.holder(11), s.now, [&](MatchStore::Opened o) {
    s.match = o.id;
    code = o.code;
    done = true;
  });
  s.settle(done);
  done = false;
  st.join_room(code, {"Bob", 2}, key(2), s.holder(12), s.now, [&](MatchStore::Joined) { done = true; });
  s.settle(done);
  const std::uint64_t m = s.match;
  // Frames 0 to 119: enough for a digest of frame 60, and the reason the time-out reports 119 as
  // the last frame.
  const net::Frames b = batch(0, 120);
  s.verdict("frames", [&](MatchStore::Answer a) { st.frames(m, Side::Left, s.holder(11), b, net::encode(net::ClientMessage{b}), s.now + 3, a); });
  if (out_of_step) {
    s.verdict("left 60", [&](MatchStore::Answer a) { st.digest(m, Side::Left, s.holder(11), net::Digest{60, 1}, a); });
    // The digest itself is accepted, but 2 against left's 1 for the same frame stops the match, so
    // the verdict is both ok and stopped.
    s.verdict("right 60 differs", [&](MatchStore::Answer a) { st.digest(m, Side::Right, s.holder(12), net::Digest{60, 2}, a); });
  } else {
    s.quiet("right is lost", [&] { st.release_seat(m, Side::Right, s.holder(12), s.now); });
    // The two ticks lie on either side of the time allowed for coming back: 5 seconds must cause
    // no event, 40 must end the match.
    s.quiet("not yet", [&] { st.tick(s.now + 5); });
    s.quiet("too late", [&] { st.tick(s.now + 40); });
  }
}

std::vector<std::string> transcript(Script& s) {
  play(s);
  play_more(s, true);
  play_more(s, false);
  return s.steps;
}

TEST(Stores, TheProcessesStoreAndTheSharedOneDecideAlike) {
  // Both stores get the same limits, so a difference in the transcripts comes from the store.
  const StoreLimits limits{30, 900, 30, 1, std::nullopt};
  Script local("");
  // Posting to the script's own loop makes the journal's callbacks run inside settle, on the
  // test's thread.
  MemoryJournal journal([&](std::function<void()> fn) { asio::post(local.io, std::move(fn)); });
  local.store = std::make_unique<LocalStore>(journal, limits, [&](std::function<void()> fn) { asio::post(local.io, std::move(fn)); },
                                             local.now);
  local.listen();
  const std::vector<std::string> mine = transcript(local);
  local.store->close();

  online::RedisProcess redis;
  ASSERT_TRUE(redis.ok()) << redis.error();
  Script shared("p1");
  std::string error;
  shared.store = RedisStore::open(shared.io.get_executor(), redis.url(), limits, "p1", shared.now, error);
  ASSERT_TRUE(shared.store) << error;
  shared.listen();
  const std::vector<std::string> theirs = transcript(shared);
  shared.store->close();

  // Stops the test here if the counts differ, since the loop below indexes both lists by the same
  // i.
  ASSERT_EQ(mine.size(), theirs.size());
  std::string all;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(mine[i], theirs[i]) << "step " << i;
    all += mine[i] + "\n";
  }
  // And they are the rules.
  auto step = [&](const std::string& start) {
    // Takes the first step with this prefix, so "join: " finds the join with the unknown code, not
    // the two after it.
    for (const std::string& l : mine)
      if (l.rfind(start, 0) == 0) return l;
    return std::string("<no step " + start + ">");
  };
  EXPECT_EQ(step("join: "), "join: 1 ");  // no such room
  EXPECT_EQ(step("right first"), "right first: refused");
  EXPECT_EQ(step("left 0-59"), "left 0-59: ok");
  EXPECT_EQ(step("a gap"), "a gap: refused");
  EXPECT_EQ(step("not its seat"), "not its seat: stale");
  EXPECT_EQ(step("far ahead"), "far ahead: refused");
  EXPECT_EQ(step("left after it"), "left after it: refused");
  EXPECT_EQ(step("again"), "again: refused");
  EXPECT_EQ(step("wrong secret"), "wrong secret: 1 side 0 next 0");
  EXPECT_EQ(step("right's secret"), "right's secret: 0 side 1 next 180 [replaced 1 conn 2]");
  EXPECT_EQ(step("an older attempt"), "an older attempt: 2 side 1 next 0");
  // The whole line is compared, so the lack of brackets also checks that no event came.
  EXPECT_EQ(step("the old connection goes"), "the old connection goes");
  EXPECT_EQ(step("the new one goes"), "the new one goes [away 1]");
  EXPECT_EQ(step("it comes back"), "it comes back: 0 side 1 next 180 [back 1]");
  EXPECT_EQ(step("right ends early"), "right ends early: refused");
  EXPECT_EQ(step("left ends"), "left ends: ok [finish 0 outcome 0 winner 0 last 239]");
  EXPECT_EQ(step("after the end"), "after the end: stale");
  EXPECT_EQ(step("right 60 differs"), "right 60 differs: ok stopped [over 0 68]");
  EXPECT_EQ(step("too late"), "too late [finish 0 outcome 2 winner 1 last 119] [left 1 outcome 2 late]");
  EXPECT_EQ(step("not yet"), "not yet") << all;
}

}  // namespace
}  // namespace korv::server
