/*
 * Runs each match decision as a script inside Redis and turns the answers and the published
 * messages into callbacks and StoreEvents. A request goes out through eval on commands_ and a
 * lambda decodes its answer; news from the scripts arrives on events_ and goes through heard. What
 * no request would set off is driven by tick: the heartbeat, due time-outs, dead processes and the
 * replays they left. The scripts must be loaded before the first eval, which open sees to. The two
 * connections have no common order, so heard_next_ and waiting_ make up for late answers and
 * missed messages.
 */
#include "server/redis_store.h"

#include <hiredis/hiredis.h>


#include <charconv>
#include <cstdio>

#include "server/redis_scripts.h"

namespace korv::server {

using net::Side;
using Status = MatchStore::Verdict::Status;

namespace {

constexpr double kHeartbeatSeconds = 5;  // a process silent this long is taken for dead

// The length comes from the reply and not from a closing zero, so binary values such as a stored
// Over message come through whole. Nil and arrays give an empty string, which makes a missing
// value look like an empty one. An error gives its text, which matches none of the answer words
// the callers test for.
std::string text(const redisReply* r) {
  if (!r) return "";
  if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR)
    return std::string(r->str, r->len);
  if (r->type == REDIS_REPLY_INTEGER) return std::to_string(r->integer);
  return "";
}

// A script's answer: its first word, then what follows.
std::string head(const redisReply* r) {
  if (!r) return "";
  if (r->type == REDIS_REPLY_ARRAY) return r->elements ? text(r->element[0]) : "";
  return text(r);
}
const redisReply* part(const redisReply* r, std::size_t i) {
  // Null for a short, missing or non-array answer; text and Fields both accept null, so callers
  // can decode without testing first.
  return r && r->type == REDIS_REPLY_ARRAY && i < r->elements ? r->element[i] : nullptr;
}

// Text that does not start with a digit, or a number too large for 64 bits, leaves v at 0. Digits
// before other characters still count, so "12x" gives 12.
std::uint64_t u64(const std::string& s) {
  std::uint64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
// An empty string gives -1, which no real time equals; in tick a process with an empty heartbeat
// value thus counts as run out.
double real(const std::string& s) { return s.empty() ? -1 : std::strtod(s.c_str(), nullptr); }
std::string real_text(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.6f", v);
  return b;
}

// Must stay the same as the key kOpen builds: the prelude reads the match number back from between
// the braces. Redis Cluster hashes only the part in braces, so the log and digest keys made by
// adding to this one fall in the same slot.
std::string match_key(std::uint64_t id) { return "korv:m:{" + std::to_string(id) + "}"; }

// A match's fields, as HGETALL gives them.
struct Fields {
  std::map<std::string, std::string> f;
  explicit Fields(const redisReply* flat) {
    if (!flat || flat->type != REDIS_REPLY_ARRAY) return;
    // HGETALL answers names and values by turns in one flat array, hence the step of two; the
    // bound leaves out a name without a value.
    for (std::size_t i = 0; i + 1 < flat->elements; i += 2) f[text(flat->element[i])] = text(flat->element[i + 1]);
  }
  // Reading does not insert, and an absent field gives the shared empty string. Through u64 it
  // then becomes 0, which is how fields not written yet, such as a winner, get a value.
  const std::string& operator[](const std::string& k) const {
    static const std::string none;
    auto it = f.find(k);
    return it == f.end() ? none : it->second;
  }
};

MatchInfo info_of(std::uint64_t id, const Fields& m, double now) {
  MatchInfo i;
  i.id = id;
  i.code = m["code"];
  i.seed = u64(m["seed"]);
  i.setup.rounds = static_cast<std::uint8_t>(u64(m["rounds"]));
  i.setup.wind = static_cast<std::uint8_t>(u64(m["wind"]));
  i.setup.colour = static_cast<std::uint8_t>(u64(m["c0"]));
  for (int s = 0; s < 2; ++s) {
    const std::string k = std::to_string(s);
    i.players[s] = {m["n" + k], static_cast<std::uint8_t>(u64(m["c" + k]))};
    i.digested[s] = static_cast<std::uint32_t>(u64(m["ld" + k]));
    i.ended[s] = m["ended" + k] == "1";
    // The field holds the moment the player went away and is empty while the seat is held. Gone at
    // 100 with 30 seconds to rejoin, the player has 18 left at 112, and at 140 the result stops at
    // 0 instead of going negative.
    if (!m["a" + k].empty()) i.away_left[s] = std::max(0.0, real(m["a" + k]) + real(m["rj"]) - now);
  }
  const std::string& st = m["state"];
  // Any other state reads as Over, including the empty one of a match whose keys have expired in
  // Redis.
  i.state = st == "w" ? MatchState::Waiting : st == "p" ? MatchState::Playing : st == "f" ? MatchState::Finishing : MatchState::Over;
  i.next = static_cast<std::uint32_t>(u64(m["next"]));
  i.over = m["over"];
  return i;
}

}  // namespace

RedisStore::RedisStore(boost::asio::any_io_executor ex, const RedisAddress& address, const StoreLimits& limits,
                       std::string process)
    : address_(address), limits_(limits), process_(std::move(process)), commands_(ex, address), events_(ex, address),
      rng_(std::random_device{}()) {}

std::unique_ptr<RedisStore> RedisStore::open(boost::asio::any_io_executor ex, const std::string& url,
                                             const StoreLimits& limits, std::string process, double now,
                                             std::string& error) {
  RedisAddress address;
  if (!parse_redis_url(url, address)) {
    error = "'" + url + "' is not a redis://HOST:PORT or redis+unix:///PATH address";
    return nullptr;
  }
  std::unique_ptr<RedisStore> s(new RedisStore(ex, address, limits, std::move(process)));
  s->now_ = now;
  std::string reply;
  for (const RedisScript& script : redis_scripts()) {
    // Loaded by a direct call before the two clients start, so that an unreachable Redis or a
    // script it rejects makes open fail with a message, not a later request.
    if (!redis_call(address, {"SCRIPT", "LOAD", script.source}, reply, error)) {
      error = "cannot load the store's scripts into Redis at " + url + ": " + error;
      return nullptr;
    }
    // The reply is the SHA1 of the source. It depends on the text alone, so it still holds after
    // load_scripts loads the same sources again, and that method can ignore its replies.
    s->sha_[script.name] = reply;
    s->source_[script.name] = script.source;
  }
  // The first heartbeat goes with the first tick, as the process starts to take
  // connections. Until then it holds no seat, and what it does first (painting the game's
  // art for its replays) can outlast a heartbeat: a beat now could run out before the next,
  // and the others would take the process for dead.
  RedisStore* self = s.get();
  self->commands_.start([self] { self->load_scripts(); });
  // This is the channel tell and kClaim publish to. Redis does not keep published messages for a
  // subscriber that is absent, so one sent while this connection is down is lost; for the start of
  // a room, tick looks again.
  self->events_.start([self] { self->events_.subscribe("korv:p:" + self->process_, [self](std::string_view m) { self->heard(m); }); });
  return s;
}

RedisStore::~RedisStore() { close(); }

std::string RedisStore::describe() const {
  return "in Redis at " + (address_.unix_path.empty() ? address_.host + ":" + std::to_string(address_.port) : address_.unix_path) +
         ", shared, as process " + process_;
}

void RedisStore::load_scripts() {
  // After a lost connection Redis may have been restarted: its scripts come first.
  for (const auto& [name, source] : source_) commands_.command({"SCRIPT", "LOAD", source}, [](const redisReply*) {});
}

// Redis hands the keys to the script as KEYS and the rest as ARGV, split by the count sent after
// the hash. The order of args is thus a contract with the ARGV list above each script. The name
// must be one that open loaded, as an unknown one would look up an empty hash.
void RedisStore::eval(const std::string& script, const std::vector<std::string>& keys,
                      const std::vector<std::string>& args, RedisClient::Reply done) {
  std::vector<std::string> argv = {"EVALSHA", sha_[script], std::to_string(keys.size())};
  argv.insert(argv.end(), keys.begin(), keys.end());
  argv.insert(argv.end(), args.begin(), args.end());
  commands_.command(argv, std::move(done));
}

// The scripts split this at the bars, so a process name must not contain one. Of "p1|7|5|2" holds
// compares only "p1|7", the process and connection, while kClaim also reads device 5 and attempt 2
// to turn away an older attempt of the same device.
std::string RedisStore::holder_text(const Holder& h) const {
  return process_ + "|" + std::to_string(h.conn) + "|" + std::to_string(h.device) + "|" + std::to_string(h.attempt);
}

void RedisStore::open_room(const net::CreateRoom& setup, const net::Player& creator, const SecretHash& key,
                           const Holder& holder, double now, std::function<void(Opened)> done) {
  open_attempt(setup, creator, key, holder, now, std::move(done), 0);
}

// Draws a code and lets kOpen decide whether it is free, since a check made here could be
// overtaken by another process. The answer comes after this call has returned, so the lambda
// copies what a new draw needs.
void RedisStore::open_attempt(const net::CreateRoom& setup, const net::Player& creator, const SecretHash& key,
                              const Holder& holder, double now, std::function<void(Opened)> done, int tries) {
  now_ = now;
  std::string code(net::kCodeLength, ' ');
  for (char& ch : code) ch = net::kCodeAlphabet[rng_() % net::kCodeAlphabet.size()];
  const std::uint64_t seed = limits_.match_seed ? *limits_.match_seed : rng_();
  eval("open", {"korv:room:" + code},
       {code, std::to_string(seed), std::to_string(setup.rounds), std::to_string(setup.wind), std::to_string(setup.colour),
        creator.name, to_hex(key), holder_text(holder), process_, real_text(now), real_text(limits_.rejoin_seconds),
        real_text(limits_.room_seconds), real_text(limits_.second_end_seconds), real_text(limits_.speed)},
       [this, setup, creator, key, holder, now, done = std::move(done), tries, code](const redisReply* r) mutable {
         const std::string h = head(r);
         // The first call has tries at 0 and the last retry runs at 20, so at most 21 codes are
         // drawn before the caller gets an empty Opened.
         if (h == "taken" && tries < 20) return open_attempt(setup, creator, key, holder, now, std::move(done), tries + 1);
         if (h != "opened") return done(Opened{});
         const std::uint64_t id = u64(text(part(r, 1)));
         // From here tick asks after the room about once a second until it has started or closed,
         // in case the message about it is lost.
         waiting_[id] = now_;
         done(Opened{true, id, code});
       });
}

void RedisStore::join_room(const std::string& code, const net::Player& joiner, const SecretHash& key,
                           const Holder& holder, double now, std::function<void(Joined)> done) {
  now_ = now;
  eval("join", {"korv:room:" + code},
       {joiner.name, std::to_string(joiner.colour), to_hex(key), holder_text(holder), process_, real_text(now)},
       [this, done = std::move(done)](const redisReply* r) {
         Joined j;
         const std::string h = head(r);
         if (h == "none") j.status = JoinStatus::NoSuchRoom;
         else if (h == "playing") j.status = JoinStatus::Playing;
         else if (h == "joined") {
           Fields f(part(r, 1));
           j.status = JoinStatus::Joined;
           j.info = info_of(u64(f["id"]), f, now_);
           // A message about new frames can come in on the other connection before this answer,
           // which was made earlier, so the higher of the two counts.
           j.info.next = with_heard(j.info.id, j.info.next);
         }
         done(j);
       });
}

void RedisStore::claim_seat(std::uint64_t match, const SecretHash& key, const Holder& holder, double now,
                            std::function<void(Claimed)> done) {
  now_ = now;
  eval("claim", {match_key(match)},
       {to_hex(key), holder_text(holder), process_, real_text(now), std::to_string(holder.device),
        std::to_string(holder.attempt)},
       [this, match, done = std::move(done)](const redisReply* r) {
         Claimed c;
         const std::string h = head(r);
         if (h == "none") c.status = ClaimStatus::NoSuchMatch;
         else if (h == "stale") c.status = ClaimStatus::Stale;
         else if (h == "claimed") c.status = ClaimStatus::Claimed;
         if (h == "stale" || h == "claimed") c.side = text(part(r, 1)) == "1" ? Side::Right : Side::Left;
         if (h == "claimed") {
           c.info = info_of(match, Fields(part(r, 2)), now_);
           c.info.next = with_heard(match, c.info.next);
         }
         done(c);
       });
}

// No answer is awaited. The script acts only if this connection still holds the seat, so a release
// that arrives after someone else has claimed it changes nothing.
void RedisStore::release_seat(std::uint64_t match, Side side, const Holder& holder, double now) {
  now_ = now;
  eval("release", {match_key(match)},
       {std::to_string(static_cast<int>(side)), holder_text(holder), process_, real_text(now)}, [](const redisReply*) {});
}

namespace {

// "ok" leaves the verdict as constructed, and "stopped" keeps its status too but fills in the
// text. No answer at all, or an error from Redis, gives an empty or unknown word and so ends as
// Failed.
MatchStore::Verdict verdict_of(const redisReply* r) {
  MatchStore::Verdict v;
  const std::string h = head(r);
  if (h == "ok") return v;
  if (h == "refused") v.status = Status::Refused;
  else if (h == "stale") v.status = Status::Stale;
  else if (h == "lost") v.status = Status::Lost;
  else if (h == "stopped") v.stopped = text(part(r, 1));
  else v.status = Status::Failed;  // lost on the way, or Redis said no
  v.why = text(part(r, 1));
  return v;
}

}  // namespace

// The script checks first, last and handover without decoding the batch, then appends bytes to the
// log as they are. The bytes must therefore be the encoding of this very batch, since fetch later
// rebuilds the input from them alone.
void RedisStore::frames(std::uint64_t match, Side side, const Holder& holder, const net::Frames& batch,
                        const std::string& bytes, double now, Answer done) {
  now_ = now;
  eval("frames", {match_key(match)},
       {std::to_string(static_cast<int>(side)), holder_text(holder), std::to_string(batch.first),
        std::to_string(batch.last()), batch.handover ? "1" : "0", bytes, real_text(now)},
       [done = std::move(done)](const redisReply* r) { done(verdict_of(r)); });
}

// The hash travels as decimal text and is compared as text. As a Lua number it would lose digits
// above 2^53, and different hashes could come out equal.
void RedisStore::digest(std::uint64_t match, Side side, const Holder& holder, const net::Digest& d, Answer done) {
  eval("digest", {match_key(match)},
       {std::to_string(static_cast<int>(side)), holder_text(holder), std::to_string(d.frame), std::to_string(d.hash),
        real_text(now_)},
       [done = std::move(done)](const redisReply* r) { done(verdict_of(r)); });
}

void RedisStore::end(std::uint64_t match, Side side, const Holder& holder, const net::End& e, double now, Answer done) {
  now_ = now;
  eval("end", {match_key(match)},
       {std::to_string(static_cast<int>(side)), holder_text(holder), std::to_string(e.frame), real_text(now), process_},
       [this, done = std::move(done)](const redisReply* r) {
         // The script answers this to the second of two Ends that name the same frame. The process
         // that sent it becomes the finisher, and the Finish event goes out before the caller
         // hears that its End was accepted.
         if (head(r) == "finish") {
           finish_job(part(r, 1));
           return done(Verdict{});
         }
         done(verdict_of(r));
       });
}

void RedisStore::leave(std::uint64_t match, Side side, const Holder& holder, net::Outcome how, double now) {
  now_ = now;
  eval("leave", {match_key(match)},
       {std::to_string(static_cast<int>(side)), holder_text(holder), std::to_string(static_cast<int>(how)), process_,
        real_text(now)},
       [this](const redisReply* r) {
         if (head(r) == "finish") finish_job(part(r, 1));
       });
}

// Turns the match's fields into a Finish event for this process, which the script has just
// recorded as finisher. The match stays in finishing until finished is called from here, or until
// this process is reaped and another adopts the match.
void RedisStore::finish_job(const redisReply* flat) {
  Fields f(flat);
  StoreEvent ev;
  ev.kind = StoreEvent::Kind::Finish;
  ev.here = true;
  FinishJob& job = ev.job;
  job.info = info_of(u64(f["id"]), f, now_);
  job.outcome = static_cast<net::Outcome>(u64(f["outcome"]));
  job.winner = static_cast<int>(u64(f["winner"]));
  const std::uint32_t next = job.info.next;
  // A played match stops at the frame its End named. Otherwise the replay runs to the last frame
  // received: with next at 120 that is 119. With next at 0 there is none, and subtracting would
  // wrap round to the largest 32-bit number, hence the separate flag.
  if (job.outcome == net::Outcome::Played) job.last_frame = static_cast<std::uint32_t>(u64(f["end_frame"]));
  else if (next == 0) job.empty = true;
  else job.last_frame = next - 1;
  job.agreed = {static_cast<std::uint32_t>(u64(f["agreed_f"])), u64(f["agreed_h"])};
  ev.match = job.info.id;
  if (on_event) on_event(ev);
}

// Gives the batches that reach frame `from` or beyond. Redis counts log entries and not frames, so
// the cursor pairs a frame with the index of an entry. With batches 0-9, 10-19 and 20-24 read, it
// is frame 20 at index 2: a fetch from 25 reads from index 2 and skips that batch, while one from
// 15 starts over at 0.
void RedisStore::fetch(std::uint64_t match, std::uint32_t from, Fetched done) {
  // From where the last fetch of this match ended, when that is not past `from`.
  long long start = 0;
  if (auto it = cursors_.find(match); it != cursors_.end() && it->second.first <= from) start = it->second.second;
  commands_.command({"LRANGE", match_key(match) + ":log", std::to_string(start), "-1"},
                    [this, match, from, start, done = std::move(done)](const redisReply* r) {
                      if (!r || r->type != REDIS_REPLY_ARRAY) return done(false, {});
                      std::vector<net::Frames> batches;
                      long long at = start;
                      for (std::size_t i = 0; i < r->elements; ++i, ++at) {
                        const redisReply* e = r->element[i];
                        net::DecodedClient d = net::decode_client(std::string_view(e->str, e->len));
                        auto* f = std::get_if<net::Frames>(&d.message);
                        // One entry that cannot be decoded fails the whole fetch, as a replay with
                        // a gap in its input would give another match.
                        if (!d.ok() || !f) return done(false, {});
                        if (f->last() >= from) batches.push_back(std::move(*f));
                        // The next fetch may start at the last batch read.
                        if (i + 1 == r->elements) cursors_[match] = {batches.empty() ? from : batches.back().first, at};
                      }
                      done(true, std::move(batches));
                    });
}

// The script does nothing unless the match is still finishing and this process is its finisher, so
// a late result cannot replace that of a process that took the replay over.
void RedisStore::finished(std::uint64_t match, const std::string& over, const std::string&) {
  cursors_.erase(match);
  eval("finished", {match_key(match)}, {process_, over, real_text(now_)}, [](const redisReply*) {});
}

void RedisStore::heard(std::string_view message) {
  // KIND|ID|..., the Over's message after its second bar as it is.
  auto field = [&](std::size_t n) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
      at = message.find('|', at);
      if (at == std::string_view::npos) return std::string_view();
      ++at;
    }
    const std::size_t end = message.find('|', at);
    return message.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  };
  if (message.size() < 3) return;
  const char kind = message[0];
  StoreEvent ev;
  ev.match = u64(std::string(field(1)));
  ev.side = field(2) == "1" ? Side::Right : Side::Left;
  switch (kind) {
    case 'F':
      ev.kind = StoreEvent::Kind::Frames;
      ev.next = static_cast<std::uint32_t>(u64(std::string(field(3))));
      // Keeps the highest frame heard and when it was heard, so an older message cannot lower it.
      // The time lets tick forget the entry after a minute.
      if (auto& [next, at] = heard_next_[ev.match]; ev.next >= next) {
        next = ev.next;
        at = now_;
      }
      break;
    case 'A':
      ev.kind = StoreEvent::Kind::Away;
      ev.seconds = real(std::string(field(3)));
      break;
    case 'B': ev.kind = StoreEvent::Kind::Back; break;
    case 'R':
      ev.kind = StoreEvent::Kind::Replaced;
      ev.holder.process = process_;
      ev.holder.conn = u64(std::string(field(3)));
      break;
    case 'L':
      ev.kind = StoreEvent::Kind::Left;
      ev.outcome = static_cast<net::Outcome>(u64(std::string(field(3))));
      ev.timed_out = field(4) == "1";
      break;
    case 'O': {
      ev.kind = StoreEvent::Kind::Over;
      // Everything after this bar is taken unsplit, because the encoded message can itself contain
      // a bar byte. In "O|42|..." the search starts at the 4 and finds the bar at index 4.
      const std::size_t second = message.find('|', 2);
      if (second == std::string_view::npos) return;
      ev.over = std::string(message.substr(second + 1));
      cursors_.erase(ev.match);
      heard_next_.erase(ev.match);
      break;
    }
    case 'S': {
      // The match's setup comes with a second look.
      const std::uint64_t id = ev.match;
      commands_.command({"HGETALL", match_key(id)}, [this, id](const redisReply* r) { started_if_so(id, r); });
      return;
    }
    case 'E': {
      const std::uint64_t id = ev.match;
      waiting_.erase(id);
      heard_next_.erase(id);
      commands_.command({"HGETALL", match_key(id)}, [this, id](const redisReply* r) {
        StoreEvent e;
        e.kind = StoreEvent::Kind::Expired;
        e.match = id;
        e.info = info_of(id, Fields(r), now_);
        if (on_event) on_event(e);
      });
      return;
    }
    default: return;
  }
  if (on_event) on_event(ev);
}

// Both the start message and the checks in tick end here. Taking the match out of waiting_ before
// the event goes out makes the second of two answers stop at the first test.
void RedisStore::started_if_so(std::uint64_t id, const redisReply* r) {
  // Told once, whether heard or found: a match still waiting, or no answer, is looked at
  // again on a later tick.
  if (!r || r->type != REDIS_REPLY_ARRAY || !waiting_.count(id)) return;
  const Fields f(r);
  if (f["state"] == "w") return;
  waiting_.erase(id);
  StoreEvent e;
  // Closed unjoined, or gone, and not heard of (told to a seat given up meanwhile).
  e.kind = f["started"].empty() ? StoreEvent::Kind::Expired : StoreEvent::Kind::Started;
  e.match = id;
  e.info = info_of(id, f, now_);
  e.info.next = with_heard(id, e.info.next);
  if (on_event) on_event(e);
}

std::uint32_t RedisStore::with_heard(std::uint64_t id, std::uint32_t next) const {
  auto it = heard_next_.find(id);
  return it == heard_next_.end() ? next : std::max(next, it->second.first);
}

// The answers to these commands arrive after tick has returned, so their lambdas read now_, which
// is updated even when the rest of the tick is skipped.
void RedisStore::tick(double now) {
  now_ = now;
  if (ticking_ || closed_) return;
  ticking_ = true;
  // An answer overtaken by a message comes within moments of it.
  std::erase_if(heard_next_, [now](const auto& h) { return now - h.second.second > 60; });
  // Rooms opened here whose start was not heard: looked at again once a second.
  for (auto& [id, looked] : waiting_) {
    if (now - looked < 1) continue;
    looked = now;
    commands_.command({"HGETALL", match_key(id)}, [this, id = id](const redisReply* r) { started_if_so(id, r); });
  }
  // The value stored is when the heartbeat runs out, not when it was sent: a beat at 100 stores
  // 105, and a process that looks at 106 reaps this one. Ticks must therefore come well within
  // kHeartbeatSeconds.
  commands_.command({"HSET", "korv:procs", process_, real_text(now + kHeartbeatSeconds)}, [](const redisReply*) {});
  // Time-outs that are due: whichever process runs a match's script first acts on it.
  commands_.command({"ZRANGEBYSCORE", "korv:deadlines", "-inf", real_text(now), "LIMIT", "0", "64"}, [this](const redisReply* r) {
    for (std::size_t i = 0; r && r->type == REDIS_REPLY_ARRAY && i < r->elements; ++i) {
      const std::uint64_t id = u64(text(r->element[i]));
      eval("expire", {match_key(id)}, {real_text(now_), process_}, [this, id](const redisReply* e) {
        const std::string h = head(e);
        if (h == "finish") return finish_job(part(e, 1));
        if (h != "expired") return;
        waiting_.erase(id);
        StoreEvent ev;
        ev.kind = StoreEvent::Kind::Expired;
        ev.match = id;
        ev.here = true;
        ev.info = info_of(id, Fields(part(e, 1)), now_);
        if (on_event) on_event(ev);
      });
    }
  });
  // Processes that stopped beating: their seats' players are away.
  commands_.command({"HGETALL", "korv:procs"}, [this](const redisReply* r) {
    for (std::size_t i = 0; r && r->type == REDIS_REPLY_ARRAY && i + 1 < r->elements; i += 2) {
      const std::string p = text(r->element[i]);
      // Several processes may see the same one run out. The reap script goes on only if its HDEL
      // removed the entry, so one of them does the work and the others change nothing.
      if (p != process_ && real(text(r->element[i + 1])) < now_) eval("reap", {"korv:procs"}, {p, real_text(now_)}, [](const redisReply*) {});
    }
  });
  // Replays a dead process left: one process takes each.
  commands_.command({"ZRANGE", "korv:finish", "0", "7"}, [this](const redisReply* r) {
    for (std::size_t i = 0; r && r->type == REDIS_REPLY_ARRAY && i < r->elements; ++i)
      eval("adopt", {match_key(u64(text(r->element[i])))}, {process_}, [this](const redisReply* a) {
        if (head(a) == "finish") finish_job(part(a, 1));
      });
    // Stands outside the loop, so an empty or missing answer clears it too. Left set, it would
    // make each later tick return before the next heartbeat.
    ticking_ = false;
  });
}

// Setting closed_ first makes the destructor's call do nothing after an explicit close. The
// clients are stopped by the time the seats are given up, so that goes over a direct call. Its
// result is not looked at: if it fails, the heartbeat runs out and another process does the same
// reap.
void RedisStore::close() {
  if (closed_) return;
  closed_ = true;
  commands_.stop();
  events_.stop();
  // This process's seats are given up at once, rather than when its heartbeat runs out.
  std::string reply, error;
  // The process reaps itself with the script used for dead ones. Its players are marked away, with
  // the usual time to rejoin, and the matches it was replaying go to korv:finish for another
  // process to adopt.
  std::vector<std::string> args = {"EVALSHA", sha_["reap"], "1", "korv:procs", process_, real_text(now_)};
  redis_call(address_, args, reply, error);
}

}  // namespace korv::server
