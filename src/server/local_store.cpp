/*
 * Holds every room and match of one process in memory and writes each lasting change to a journal,
 * so that they can be rebuilt after a restart. A call changes its entry at once, takes a sequence
 * number from the journal, and queues its answer and events behind that number; the queue runs in
 * order as the journal commits. An entry goes from Waiting to Playing when joined, to Finishing
 * while its replay is awaited, and then to Over, though a closed room or a stopped match goes
 * there directly. Over entries linger for a while so that returning devices can still ask about
 * them.
 */
#include "server/local_store.h"

namespace korv::server {

using net::Side;
using Status = MatchStore::Verdict::Status;

// One room or match. `match` is null while the state is Waiting, and also for an entry loaded as
// already Over, so code that uses it must check the state first.
struct LocalStore::Entry {
  MatchRecord rec;
  MatchState state = MatchState::Waiting;
  std::unique_ptr<Match> match;
  std::optional<Holder> holder[2];
  double away_since[2] = {-1, -1};  // >= 0: the seat's player is away since then
  // When a device's end was accepted while the other's was still missing, or negative if none was.
  // tick measures second_end_seconds from here.
  double first_end = -1;
  std::string over;
  double over_at = 0;
};

LocalStore::LocalStore(Journal& journal, const StoreLimits& limits, std::function<void(std::function<void()>)> post,
                       double now)
    : journal_(journal), limits_(limits), post_(std::move(post)), rng_(std::random_device{}()), now_(now) {
  journal_.on_commit = [this] { pump(); };
  next_id_ = journal_.highest_id() + 1;
  // What the journal kept: every seat is away now, its device reconnecting.
  for (SavedMatch& s : journal_.load(now, 2 * limits_.rejoin_seconds)) {
    auto e = std::make_unique<Entry>();
    e->rec = s.record;
    e->state = s.state;
    e->over = s.over;
    e->over_at = s.over_at;
    next_id_ = std::max(next_id_, e->rec.id + 1);
    if (e->state != MatchState::Over) {
      codes_[e->rec.code] = e->rec.id;
      // A waiting room has no second player, so only seat 0 counts as away. A saved absence goes
      // on counting through the restart: away since 100 and loaded at 130 stays 100. One saved as
      // later than now is cut to now.
      for (int i = 0; i < 2; ++i)
        if (i == 0 || e->state != MatchState::Waiting) e->away_since[i] = s.away_since[i] >= 0 ? std::min(s.away_since[i], now) : now;
    }
    if (e->state == MatchState::Playing || e->state == MatchState::Finishing) {
      // The match is rebuilt from its position and its digests and ends rather than from its
      // frames. An even number of handovers means Left, so 3 gives Right.
      e->match = std::make_unique<Match>(e->rec.started, limits_.speed);
      e->match->resume_at(s.next, s.handovers % 2 == 0 ? Side::Left : Side::Right);
      for (const Act& a : s.acts) {
        if (a.kind == Act::Kind::Digest) e->match->digest(a.side, net::Digest{a.frame, a.hash});
        else e->match->end(a.side, net::End{a.frame});
      }
      // Counted from the restart and not from the original end, so the other device gets the whole
      // wait to reconnect and report its own.
      if (e->match->any_end()) e->first_end = now;
    }
    // Taken before the move empties `e`. The entry itself stays where it is on the heap, so the
    // reference remains good.
    Entry& entry = *e;
    entries_[entry.rec.id] = std::move(e);
    if (entry.state == MatchState::Finishing) {
      // The process stopped while it replayed this one: replay it again.
      entry.state = MatchState::Playing;
      finishing(entry, s.outcome, s.winner);
    }
  }
}

LocalStore::~LocalStore() { close(); }

bool LocalStore::durable() const { return journal_.durable(); }

// Can be called twice, as the destructor does after an explicit close. closed_ is set first so
// that a commit reported while the journal closes runs no callbacks; whatever is still queued is
// dropped unanswered.
void LocalStore::close() {
  if (closed_) return;
  closed_ = true;
  journal_.close();
  journal_.on_commit = nullptr;
}

LocalStore::Entry* LocalStore::find(std::uint64_t id) {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.get();
}

// A snapshot, not a live view: callers must make their changes to the entry before asking for it.
MatchInfo LocalStore::info(const Entry& e) const {
  MatchInfo i;
  i.id = e.rec.id;
  i.code = e.rec.code;
  i.seed = e.rec.seed;
  i.setup = e.rec.setup;
  i.players[0] = e.rec.players[0];
  i.players[1] = e.rec.players[1];
  i.state = e.state;
  if (e.match) {
    i.next = e.match->next_frame();
    for (int s = 0; s < 2; ++s) {
      i.digested[s] = e.match->last_digest(side_of(s));
      i.ended[s] = e.match->ended(side_of(s));
    }
  }
  // Measured against now_, so callers set that first. With 60 seconds to rejoin and away since
  // 100, 30 are left at 130 and 0 from 160 on. A seat that is not away keeps the default.
  for (int s = 0; s < 2; ++s)
    if (e.away_since[s] >= 0) i.away_left[s] = std::max(0.0, e.away_since[s] + limits_.rejoin_seconds - now_);
  i.over = e.over;
  return i;
}

// Unique only among the codes in codes_. end_match removes a code from there, after which it may
// be drawn again.
std::string LocalStore::new_code() {
  std::string code(net::kCodeLength, ' ');
  do {
    for (char& ch : code) ch = net::kCodeAlphabet[rng_() % net::kCodeAlphabet.size()];
  } while (codes_.count(code));
  return code;
}

// Queues `fn` to run once the journal has committed `seq`. A `seq` of 0 needs no write of its own
// but still waits its turn behind everything queued earlier. At most one pump is posted at a time;
// if that one finds the front uncommitted, on_commit starts the next.
void LocalStore::later(std::uint64_t seq, std::function<void()> fn) {
  if (closed_) return;
  queue_.emplace_back(seq, std::move(fn));
  if (!pump_posted_) {
    pump_posted_ = true;
    post_([this] {
      pump_posted_ = false;
      pump();
    });
  }
}

// on_event is looked up when the event runs, not when it is queued, so the listener may be set in
// between.
void LocalStore::emit(std::uint64_t seq, StoreEvent e) {
  later(seq, [this, e = std::move(e)] {
    if (on_event) on_event(e);
  });
}

void LocalStore::pump() {
  // In order: one waiting for its write holds back everything after it.
  while (!closed_ && !queue_.empty() && queue_.front().first <= journal_.committed()) {
    // Taken off the queue before it runs, because the callback may call back into the store and
    // queue more, or close it. With 4 committed and 3, 0, 5, 0 queued, the first two run and the
    // last 0 waits behind 5.
    std::function<void()> fn = std::move(queue_.front().second);
    queue_.pop_front();
    fn();
  }
}

void LocalStore::open_room(const net::CreateRoom& setup, const net::Player& creator, const SecretHash& key,
                           const Holder& holder, double now, std::function<void(Opened)> done) {
  now_ = now;
  auto e = std::make_unique<Entry>();
  e->rec.id = next_id_++;
  e->rec.code = new_code();
  e->rec.seed = limits_.match_seed ? *limits_.match_seed : rng_();
  e->rec.setup = setup;
  e->rec.players[0] = creator;
  e->rec.keys[0] = key;
  e->rec.created = now;
  e->holder[0] = holder;
  // Copied out now, since `e` is moved into the map before the answer is queued.
  const Opened o{true, e->rec.id, e->rec.code};
  const std::uint64_t seq = journal_.opened(e->rec);
  codes_[e->rec.code] = e->rec.id;
  entries_[e->rec.id] = std::move(e);
  later(seq, [done = std::move(done), o] { done(o); });
}

void LocalStore::join_room(const std::string& code, const net::Player& joiner, const SecretHash& key,
                           const Holder& holder, double now, std::function<void(Joined)> done) {
  now_ = now;
  Joined j;
  // A code stays listed until its match is over, so a room already joined answers Playing, and
  // only a finished or unknown one NoSuchRoom.
  auto it = codes_.find(code);
  Entry* e = it == codes_.end() ? nullptr : find(it->second);
  if (!e) {
    j.status = JoinStatus::NoSuchRoom;
    return later(0, [done = std::move(done), j] { done(j); });
  }
  if (e->state != MatchState::Waiting) {
    j.status = JoinStatus::Playing;
    return later(0, [done = std::move(done), j] { done(j); });
  }
  e->rec.players[1] = joiner;
  e->rec.keys[1] = key;
  e->rec.started = now;
  e->holder[1] = holder;
  e->state = MatchState::Playing;
  e->match = std::make_unique<Match>(now, limits_.speed);
  const std::uint64_t seq = journal_.joined(e->rec.id, joiner, key, now);
  j.status = JoinStatus::Joined;
  j.info = info(*e);
  // Queued ahead of Started under the same number, so the joiner's answer comes before the event.
  later(seq, [done = std::move(done), j] { done(j); });
  StoreEvent ev;
  ev.kind = StoreEvent::Kind::Started;
  ev.match = e->rec.id;
  ev.info = j.info;
  emit(seq, std::move(ev));
}

// Gives a seat to whoever shows its key; the caller does not say which side it wants. The seat may
// be held, away or, if released during Finishing, neither.
void LocalStore::claim_seat(std::uint64_t match, const SecretHash& key, const Holder& holder, double now,
                            std::function<void(Claimed)> done) {
  now_ = now;
  Claimed c;
  c.status = ClaimStatus::NoSuchMatch;
  Entry* e = find(match);
  int side = -1;
  // Seat 1 is compared only after somebody joined, because until then its key was never set.
  if (e)
    for (int s = 0; s < 2; ++s)
      if ((s == 0 || e->state != MatchState::Waiting) && same_hash(e->rec.keys[s], key)) side = s;
  if (side < 0) return later(0, [done = std::move(done), c] { done(c); });
  c.side = side_of(side);
  c.status = ClaimStatus::Claimed;
  // The claim succeeds without taking the seat, so that the device can learn from `info` how the
  // match ended.
  if (e->state == MatchState::Over) {
    c.info = info(*e);
    return later(0, [done = std::move(done), c] { done(c); });
  }
  std::optional<Holder>& h = e->holder[side];
  // Connection attempts of one device can arrive out of order. If attempt 5 holds the seat,
  // attempt 4 is Stale, while 5, 6 or another device takes over. A device number of 0 skips this
  // test.
  if (h && h->device == holder.device && holder.device != 0 && h->attempt > holder.attempt) {
    c.status = ClaimStatus::Stale;
    return later(0, [done = std::move(done), c] { done(c); });
  }
  std::uint64_t seq = 0;
  if (h) {
    StoreEvent ev;
    ev.kind = StoreEvent::Kind::Replaced;
    ev.match = match;
    ev.side = c.side;
    // The old holder must be copied before `h` is overwritten below.
    ev.holder = *h;
    emit(0, std::move(ev));
  } else if (e->away_since[side] >= 0) {
    e->away_since[side] = -1;
    seq = journal_.away(match, c.side, -1);
    StoreEvent ev;
    ev.kind = StoreEvent::Kind::Back;
    ev.match = match;
    ev.side = c.side;
    emit(seq, std::move(ev));
  }
  h = holder;
  // Read after the absence was cleared, so the claimed seat no longer shows a countdown.
  c.info = info(*e);
  later(seq, [done = std::move(done), c] { done(c); });
}

void LocalStore::release_seat(std::uint64_t match, Side side, const Holder& holder, double now) {
  now_ = now;
  Entry* e = find(match);
  if (!e || e->state == MatchState::Over) return;
  std::optional<Holder>& h = e->holder[seat_index(side)];
  if (!h || !h->same(holder)) return;  // a newer connection has it
  h.reset();
  // No countdown starts here: the outcome is already with the replay, and tick times out absences
  // only in Waiting and Playing.
  if (e->state == MatchState::Finishing) return;
  e->away_since[seat_index(side)] = now;
  const std::uint64_t seq = journal_.away(match, side, now);
  StoreEvent ev;
  ev.kind = StoreEvent::Kind::Away;
  ev.match = match;
  ev.side = side;
  ev.seconds = limits_.rejoin_seconds;
  emit(seq, std::move(ev));
}

// The common gate for frames, digest and end: returns the entry only if `holder` has the seat in a
// running match, and otherwise null with the reason in `v`. Stale covers messages that the match's
// end or a newer connection may have overtaken; Refused is for the seat's real holder sending
// before the match began.
LocalStore::Entry* LocalStore::playing(std::uint64_t id, Side side, const Holder& holder, Verdict& v) {
  Entry* e = find(id);
  v.status = Status::Stale;
  if (!e || e->state == MatchState::Over || e->state == MatchState::Finishing) {
    v.why = "the match is over";
    return nullptr;
  }
  const std::optional<Holder>& h = e->holder[seat_index(side)];
  if (!h || !h->same(holder)) {
    v.why = "the seat is another connection's";
    return nullptr;
  }
  if (e->state == MatchState::Waiting) {
    v.status = Status::Refused;
    v.why = "match messages before the match";
    return nullptr;
  }
  v.status = Status::Ok;
  return e;
}

void LocalStore::frames(std::uint64_t match, Side side, const Holder& holder, const net::Frames& batch,
                        const std::string& bytes, double now, Answer done) {
  now_ = now;
  Verdict v;
  Entry* e = playing(match, side, holder, v);
  // Only a batch the match accepts reaches the journal, and its answer waits for that write, so
  // nothing is relayed that a restart could lose.
  if (e && e->match->frames(side, batch, now) != Match::Verdict::Ok) {
    v.status = Status::Refused;
    v.why = e->match->why();
  }
  if (!e || v.status != Status::Ok) return later(0, [done = std::move(done), v] { done(v); });
  // No word of it to the other seat: in one process its holder is here, and the lobby
  // relays the batch on this answer.
  later(journal_.frames(match, batch, bytes), [done = std::move(done)] { done(Verdict{}); });
}

// Takes no time, so a match stopped here is stamped with the now_ of the latest call that gave
// one.
void LocalStore::digest(std::uint64_t match, Side side, const Holder& holder, const net::Digest& d, Answer done) {
  Verdict v;
  Entry* e = playing(match, side, holder, v);
  std::uint64_t seq = 0;
  if (e) {
    switch (e->match->digest(side, d)) {
      case Match::Verdict::Ok: seq = journal_.act(match, Act{side, Act::Kind::Digest, d.frame, d.hash}); break;
      case Match::Verdict::OutOfStep:
        // The status stays Ok and v.stopped carries the news. The answer, with `seq` still 0, runs
        // after the Over event that this queues.
        stop_match(*e, net::StopReason::OutOfStep, "the match went out of step at frame ", v);
        break;
      default:
        v.status = Status::Refused;
        v.why = e->match->why();
    }
  }
  later(seq, [done = std::move(done), v] { done(v); });
}

void LocalStore::end(std::uint64_t match, Side side, const Holder& holder, const net::End& en, double now, Answer done) {
  now_ = now;
  Verdict v;
  Entry* e = playing(match, side, holder, v);
  std::uint64_t seq = 0;
  if (e) {
    switch (e->match->end(side, en)) {
      case Match::Verdict::Ok:
        seq = journal_.act(match, Act{side, Act::Kind::End, en.frame, 0});
        e->first_end = now;
        break;
      case Match::Verdict::Ended:
        // The number can be ignored: finishing queues its event behind a write of its own, and the
        // answer below waits behind that event.
        journal_.act(match, Act{side, Act::Kind::End, en.frame, 0});
        finishing(*e, net::Outcome::Played, 0);
        break;
      case Match::Verdict::Disputed:
        stop_match(*e, net::StopReason::EndDisputed, "the two devices' matches ended at different frames, from frame ", v);
        break;
      default:
        v.status = Status::Refused;
        v.why = e->match->why();
    }
  }
  later(seq, [done = std::move(done), v] { done(v); });
}

void LocalStore::leave(std::uint64_t match, Side side, const Holder& holder, net::Outcome how, double now) {
  now_ = now;
  Entry* e = find(match);
  if (!e || e->state == MatchState::Over || e->state == MatchState::Finishing) return;
  const std::optional<Holder>& h = e->holder[seat_index(side)];
  if (!h || !h->same(holder)) return;
  if (e->state == MatchState::Waiting) return end_match(*e, "", "closed unjoined: left");
  StoreEvent ev;
  ev.kind = StoreEvent::Kind::Left;
  ev.match = match;
  ev.side = side;
  ev.outcome = how;
  emit(0, std::move(ev));
  // Winners are numbered 1 for Left and 2 for Right, so the side that leaves gives the win to the
  // other.
  finishing(*e, how, side == Side::Left ? 2 : 1);
}

// Needs an entry with a match. Setting the state first turns away further input and leaves; the
// entry then stays in Finishing until finished() is called with the result.
void LocalStore::finishing(Entry& e, net::Outcome outcome, int winner) {
  e.state = MatchState::Finishing;
  const std::uint64_t seq = journal_.finishing(e.rec.id, outcome, winner);
  StoreEvent ev;
  ev.kind = StoreEvent::Kind::Finish;
  ev.match = e.rec.id;
  ev.here = true;
  // For a match cut short, next_frame() of 120 makes last_frame 119. At 0 there is no frame before
  // it, so the job is marked empty instead of subtracting.
  FinishJob& job = ev.job;
  job.info = info(e);
  job.outcome = outcome;
  job.winner = winner;
  // A match that ran to its end is replayed to it; one cut short, to its last frame.
  if (outcome == net::Outcome::Played) job.last_frame = e.match->end_frame();
  else if (e.match->next_frame() == 0) job.empty = true;
  else job.last_frame = e.match->next_frame() - 1;
  job.agreed = e.match->agreed();
  emit(seq, std::move(ev));
}

// The same text, such as one ending in "frame 120", goes to the devices, to the caller's verdict
// and into the journal's summary.
void LocalStore::stop_match(Entry& e, net::StopReason why, const std::string& saying, Verdict& v) {
  const std::uint32_t f = e.match->stop_frame();
  v.stopped = saying + std::to_string(f);
  end_match(e, net::encode(net::ServerMessage{net::Stopped{why, f, v.stopped}}), "stopped: " + v.stopped);
}

// Frees the code and both seats but leaves the entry in entries_, which lets tick call this while
// looping over them. tick removes it later, counting from over_at.
void LocalStore::end_match(Entry& e, const std::string& over, const std::string& summary) {
  e.state = MatchState::Over;
  e.over = over;
  e.over_at = now_;
  e.holder[0].reset();
  e.holder[1].reset();
  codes_.erase(e.rec.code);
  const std::uint64_t seq = journal_.over(e.rec.id, over, summary, now_);
  if (over.empty()) return;  // a room that closed: nobody to tell
  StoreEvent ev;
  ev.kind = StoreEvent::Kind::Over;
  ev.match = e.rec.id;
  ev.over = over;
  emit(seq, std::move(ev));
}

// An outcome for a match that is gone or no longer Finishing is ignored, so a repeated one changes
// nothing.
void LocalStore::finished(std::uint64_t match, const std::string& over, const std::string& summary) {
  Entry* e = find(match);
  if (e && e->state == MatchState::Finishing) end_match(*e, over, summary);
}

void LocalStore::fetch(std::uint64_t match, std::uint32_t from, Fetched done) {
  // After every answer queued so far, so that it holds what they answered about.
  later(0, [this, match, from, done = std::move(done)]() mutable { journal_.fetch(match, from, std::move(done)); });
}

void LocalStore::tick(double now) {
  now_ = now;
  // Erasing an entry inside the loop would invalidate its iterator, so the ids are collected
  // first.
  std::vector<std::uint64_t> gone;
  for (auto& [id, ep] : entries_) {
    Entry& e = *ep;
    if (e.state == MatchState::Waiting) {
      const bool creator_gone = e.away_since[0] >= 0 && now - e.away_since[0] > limits_.rejoin_seconds;
      if (now - e.rec.created > limits_.room_seconds || creator_gone) {
        StoreEvent ev;
        ev.kind = StoreEvent::Kind::Expired;
        ev.match = id;
        // Taken before end_match, so the event still shows the room as Waiting.
        ev.info = info(e);
        ev.here = true;
        end_match(e, "", "closed unjoined: nobody came");
        emit(0, std::move(ev));
      }
    } else if (e.state == MatchState::Playing) {
      // A player who did not come back in time loses; the other wins, if they are here.
      for (int s = 0; s < 2 && e.state == MatchState::Playing; ++s) {
        if (e.away_since[s] < 0 || now - e.away_since[s] <= limits_.rejoin_seconds) continue;
        StoreEvent ev;
        ev.kind = StoreEvent::Kind::Left;
        ev.match = id;
        ev.side = side_of(s);
        ev.outcome = net::Outcome::Abandoned;
        ev.timed_out = true;
        emit(0, std::move(ev));
        // If the other seat is away too, even with time left, nobody wins (0). Otherwise 2 - s
        // names the other side: 2 for seat 0, 1 for seat 1. The new state also ends the loop, so
        // only one player is timed out.
        finishing(e, net::Outcome::Abandoned, e.away_since[1 - s] >= 0 ? 0 : 2 - s);
      }
      // One device said the match is over and the other never did: the server's replay decides.
      if (e.state == MatchState::Playing && e.first_end >= 0 && now - e.first_end > limits_.second_end_seconds)
        finishing(e, net::Outcome::Played, 0);
    } else if (e.state == MatchState::Over && now - e.over_at > 2 * limits_.rejoin_seconds) {
      gone.push_back(id);  // long enough for its devices to hear how it ended
    }
  }
  for (std::uint64_t id : gone) entries_.erase(id);
}

}  // namespace korv::server
