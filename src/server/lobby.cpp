#include "server/lobby.h"

#include <cstdio>

#include "net/versions.h"

namespace korv::server {

using net::ErrorCode;
using net::Side;

namespace {

constexpr double kHelloSeconds = 10;     // a connection must say hello this soon
constexpr double kSecondEndSeconds = 30;  // after one device's end, the other's may take this long
constexpr int kWrongCodesPerConnection = 5;
// Wrong room codes from one address: a few a minute, so guessing a code takes years.
constexpr double kWrongCodesPerMinute = 6, kWrongCodesBurst = 10;
// Per connection, times the server's speed: a device in a match sends about 22 messages and
// 2 KB a second.
constexpr double kMessagesPerSecond = 120, kMessagesBurst = 240;
constexpr double kBytesPerSecond = 64 * 1024, kBytesBurst = 256 * 1024;

const char* outcome_name(net::Outcome o) {
  switch (o) {
    case net::Outcome::Played: return "played";
    case net::Outcome::Forfeit: return "given up";
    case net::Outcome::Abandoned: return "abandoned";
  }
  return "?";
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

struct Lobby::Conn {
  Conn(Peer& p, std::uint64_t i, std::string a, double now, double speed)
      : peer(&p), id(i), address(std::move(a)), opened(now), heard(now),
        messages(kMessagesPerSecond * speed, kMessagesBurst * speed), bytes(kBytesPerSecond * speed, kBytesBurst * speed) {}
  Peer* peer;
  std::uint64_t id;
  std::string address;
  double opened, heard;
  TokenBucket messages, bytes;
  long count = 0;
  bool welcomed = false, closing = false;
  std::string name;
  int wrong_codes = 0;
  bool played = false;  // has been in a match
  std::string room;  // the code of its room, "" when in none
  Side side = Side::Left;
};

struct Lobby::Room {
  std::string code;
  net::CreateRoom setup;
  net::Player players[2];
  std::uint64_t conns[2] = {0, 0};  // 0: nobody (yet, or any more)
  double created = 0;
  std::uint64_t match_id = 0;
  std::uint64_t seed = 0;
  std::unique_ptr<Match> match;
  bool finishing = false;  // the replay is running; the room is kept until it answers
  double first_end = 0;
};

Lobby::Lobby(const Config& config, MatchStore& store, ReplayRunner replay, LogLine log)
    : config_(config), store_(store), replay_(std::move(replay)), log_(std::move(log)), rng_(std::random_device{}()) {}

Lobby::~Lobby() = default;

Lobby::Conn* Lobby::conn(std::uint64_t id) {
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : it->second.get();
}

Lobby::Room* Lobby::room_of(const Conn& c) {
  if (c.room.empty()) return nullptr;
  auto it = rooms_.find(c.room);
  return it == rooms_.end() ? nullptr : it->second.get();
}

void Lobby::send(std::uint64_t id, const net::ServerMessage& m) {
  if (Conn* c = conn(id); c && !c->closing) c->peer->send(net::encode(m));
}

void Lobby::refuse(Conn& c, ErrorCode code, const std::string& text) {
  if (c.closing) return;
  c.closing = true;
  c.peer->close(code, text);
}

std::uint64_t Lobby::open(Peer& peer, const std::string& address, double now) {
  const std::uint64_t id = next_conn_++;
  conns_[id] = std::make_unique<Conn>(peer, id, address, now, config_.speed);
  return id;
}

void Lobby::message(std::uint64_t id, std::string_view bytes, double now) {
  Conn* cp = conn(id);
  if (!cp || cp->closing) return;
  Conn& c = *cp;
  c.heard = now;
  ++c.count;
  if (!c.messages.take(now) || !c.bytes.take(now, static_cast<double>(bytes.size())))
    return refuse(c, ErrorCode::Flooding, "too many messages: slow down");
  net::DecodedClient d = net::decode_client(bytes);
  if (!d.ok()) return refuse(c, ErrorCode::Malformed, "a malformed message: " + d.error);
  const net::ClientMessage& m = d.message;
  if (std::holds_alternative<net::Ping>(m)) return send(id, net::Pong{std::get<net::Ping>(m).token});
  if (!c.welcomed) {
    if (auto* h = std::get_if<net::Hello>(&m)) return hello(c, *h);
    return refuse(c, ErrorCode::OutOfTurn, "the first message must be a hello");
  }
  if (std::holds_alternative<net::Hello>(m)) return refuse(c, ErrorCode::OutOfTurn, "a second hello");
  Room* r = room_of(c);
  if (r && r->match && !r->finishing) return in_match(c, *r, m, bytes, now);
  if (r && !r->match) {  // waiting for the other player
    if (std::holds_alternative<net::Leave>(m)) {
      log_("room " + r->code + " of " + quoted(c.name) + " closed unjoined: left");
      c.room.clear();
      return drop_room(r->code);
    }
    return refuse(c, ErrorCode::OutOfTurn, "only leaving is possible while the room waits for a player");
  }
  if (r && r->finishing) return;  // the match is over; what was in flight no longer matters
  if (auto* cr = std::get_if<net::CreateRoom>(&m)) return create_room(c, *cr, now);
  if (auto* j = std::get_if<net::JoinRoom>(&m)) return join_room(c, *j, now);
  if (std::holds_alternative<net::Leave>(m)) return;  // in no room: nothing to leave
  // What a device sent before it heard its match was over is no fault of its own.
  if (c.played) return;
  refuse(c, ErrorCode::OutOfTurn, "match messages outside a match");
}

void Lobby::hello(Conn& c, const net::Hello& m) {
  if (m.protocol != net::kProtocolVersion || m.rules != net::kRulesVersion) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "this game (protocol %u, rules %u) is not the server's (protocol %u, rules %u): update it",
                  static_cast<unsigned>(m.protocol), static_cast<unsigned>(m.rules),
                  static_cast<unsigned>(net::kProtocolVersion), static_cast<unsigned>(net::kRulesVersion));
    return refuse(c, ErrorCode::Version, text);
  }
  c.welcomed = true;
  c.name = m.name;
  send(c.id, net::Welcome{net::kProtocolVersion, net::kRulesVersion});
}

std::string Lobby::new_code() {
  std::string code(net::kCodeLength, ' ');
  do {
    for (char& ch : code) ch = net::kCodeAlphabet[rng_() % net::kCodeAlphabet.size()];
  } while (rooms_.count(code));
  return code;
}

void Lobby::create_room(Conn& c, const net::CreateRoom& m, double now) {
  if (rooms_.size() >= static_cast<std::size_t>(config_.max_rooms))
    return send(c.id, net::Error{ErrorCode::Busy, "the server has no room for another match now; try again soon"});
  auto room = std::make_unique<Room>();
  room->code = new_code();
  room->setup = m;
  room->players[0] = {c.name, m.colour};
  room->conns[0] = c.id;
  room->created = now;
  c.room = room->code;
  c.side = Side::Left;
  send(c.id, net::RoomCreated{room->code});
  rooms_[room->code] = std::move(room);
}

void Lobby::join_room(Conn& c, const net::JoinRoom& m, double now) {
  auto it = rooms_.find(m.code);
  if (it == rooms_.end()) {
    auto [bucket, fresh] = wrong_codes_.try_emplace(c.address, kWrongCodesPerMinute / 60.0, kWrongCodesBurst);
    (void)fresh;
    if (++c.wrong_codes > kWrongCodesPerConnection || !bucket->second.take(now))
      return refuse(c, ErrorCode::TooManyTries, "too many wrong room codes");
    return send(c.id, net::Error{ErrorCode::NoSuchRoom, "there is no room " + m.code});
  }
  Room& r = *it->second;
  if (r.match) return send(c.id, net::Error{ErrorCode::RoomFull, "room " + m.code + " is playing already"});
  r.players[1] = {c.name, m.colour};
  r.conns[1] = c.id;
  c.room = r.code;
  c.side = Side::Right;
  r.match_id = next_match_++;
  r.seed = config_.match_seed ? *config_.match_seed : rng_();
  r.match = std::make_unique<Match>(now, config_.speed);
  log_("room " + r.code + ": " + describe(r) + ": match " + std::to_string(r.match_id) + " starts");
  start_match(r);
}

std::string Lobby::describe(const Room& r) const {
  return quoted(r.players[0].name) + " and " + quoted(r.players[1].name) + ", " + std::to_string(r.setup.rounds) +
         " rounds, wind " + (r.setup.wind ? "on" : "off");
}

void Lobby::start_match(Room& r) {
  MatchRecord rec{r.match_id, r.code, r.seed, r.setup, r.players[0], r.players[1]};
  const std::string code = r.code;
  store_.open(rec, [this, code](bool ok) {
    auto it = rooms_.find(code);
    if (it == rooms_.end()) return;
    Room& room = *it->second;
    if (!ok) {
      for (std::uint64_t id : room.conns) send(id, net::Error{ErrorCode::Busy, "the server cannot keep a new match now"});
      return drop_room(code);
    }
    for (int s = 0; s < 2; ++s) {
      if (Conn* c = conn(room.conns[s])) c->played = true;
      net::Start start{room.seed, static_cast<Side>(s), room.setup.rounds, room.setup.wind, kDigestInterval,
                       room.players[0], room.players[1]};
      send(room.conns[s], start);
    }
  });
}

void Lobby::in_match(Conn& c, Room& r, const net::ClientMessage& m, std::string_view bytes, double now) {
  Match& match = *r.match;
  const std::uint64_t other = r.conns[1 - static_cast<int>(c.side)];
  Match::Verdict v = Match::Verdict::Ok;
  if (auto* f = std::get_if<net::Frames>(&m)) {
    v = match.frames(c.side, *f, now);
    if (v == Match::Verdict::Ok) {
      // Relayed as it came, once it is kept.
      store_.append(r.match_id, *f, [this, other, relay = std::string(bytes)](bool ok) {
        if (!ok) return;
        if (Conn* o = conn(other); o && !o->closing) o->peer->send(relay);
      });
    }
  } else if (auto* d = std::get_if<net::Digest>(&m)) {
    v = match.digest(c.side, *d);
  } else if (auto* e = std::get_if<net::End>(&m)) {
    v = match.end(c.side, *e);
    if (v == Match::Verdict::Ok) r.first_end = now;
  } else if (std::holds_alternative<net::Leave>(m)) {
    if (Conn* o = conn(other)) send(o->id, net::PeerLeft{c.name + " left the match"});
    return finish(r, net::Outcome::Forfeit, c.side == Side::Left ? 2 : 1);
  } else {
    return refuse(c, ErrorCode::OutOfTurn, "room messages during a match");
  }
  switch (v) {
    case Match::Verdict::Ok: break;
    case Match::Verdict::Refused: refuse(c, ErrorCode::OutOfTurn, match.why()); break;
    case Match::Verdict::OutOfStep:
      stop(r, net::StopReason::OutOfStep, match.stop_frame(),
           "the match went out of step at frame " + std::to_string(match.stop_frame()));
      break;
    case Match::Verdict::Disputed:
      stop(r, net::StopReason::EndDisputed, match.stop_frame(),
           "the two devices' matches ended at different frames, from frame " + std::to_string(match.stop_frame()));
      break;
    case Match::Verdict::Ended: finish(r, net::Outcome::Played, 0); break;
  }
}

void Lobby::finish(Room& r, net::Outcome outcome, int winner) {
  if (r.finishing) return;
  r.finishing = true;
  const std::string code = r.code;
  const Match& match = *r.match;
  const bool played = outcome == net::Outcome::Played;
  // A match that ran to its end is replayed to it; one cut short, to its last frame.
  const std::uint32_t last = played ? match.end_frame() : match.next_frame();
  if (!played && last == 0) {  // not a single frame: nothing to replay
    net::Result res{outcome, static_cast<std::uint8_t>(winner)};
    for (std::uint64_t id : r.conns) send(id, res);
    log_("match " + std::to_string(r.match_id) + " (room " + code + ") ended: " + outcome_name(outcome) +
         " before its first frame");
    store_.close(r.match_id, "", [](bool) {});
    return drop_room(code);
  }
  ReplayJob job{r.seed, r.setup, {}, played ? last : last - 1, match.agreed()};
  store_.fetch(r.match_id, 0, [this, code, outcome, winner, job](bool ok, std::vector<net::Frames> batches) mutable {
    if (!ok) {
      if (auto it = rooms_.find(code); it != rooms_.end())
        stop(*it->second, net::StopReason::ReplayFailed, 0, "the server lost the match's input");
      return;
    }
    job.batches = std::move(batches);
    replay_(std::move(job), [this, code, outcome, winner](ReplayOutcome o) {
      auto it = rooms_.find(code);
      if (it == rooms_.end()) return;
      Room& room = *it->second;
      const std::string id = std::to_string(room.match_id);
      const std::string who = quoted(room.players[0].name) + " " + std::to_string(o.left_rounds) + " - " +
                              std::to_string(o.right_rounds) + " " + quoted(room.players[1].name);
      if (!o.error.empty() || (outcome == net::Outcome::Played && !o.match_ended) ||
          (o.digest_checked && !o.digest_agrees)) {
        const std::string why = !o.error.empty() ? o.error
                                : !o.match_ended ? "the server's replay did not reach the match's end"
                                                 : "the server's replay differs from both devices";
        log_("match " + id + " (room " + code + ") stopped: " + why);
        return stop(room, net::StopReason::ReplayFailed, o.frames, why);
      }
      net::Result res;
      res.outcome = outcome;
      res.winner = static_cast<std::uint8_t>(winner ? winner : o.winner());
      res.frames = o.frames;
      res.rounds = static_cast<std::uint8_t>(o.rounds);
      res.left_rounds = static_cast<std::uint8_t>(o.left_rounds);
      res.right_rounds = static_cast<std::uint8_t>(o.right_rounds);
      res.left_money = static_cast<std::int32_t>(o.left_money);
      res.right_money = static_cast<std::int32_t>(o.right_money);
      for (std::uint64_t c : room.conns) send(c, res);
      const std::string winner_name =
          res.winner == 0 ? "neither" : quoted(room.players[res.winner - 1].name);
      const std::string summary = "match " + id + " (room " + code + ") ended: " + outcome_name(outcome) + ", " + who +
                                  ", winner " + winner_name + ", money " + std::to_string(o.left_money) + " / " +
                                  std::to_string(o.right_money) + ", " + std::to_string(o.frames) + " frames" +
                                  (o.digest_checked ? ", digests agree" : "");
      log_(summary);
      store_.close(room.match_id, summary, [](bool) {});
      drop_room(code);
    });
  });
}

void Lobby::stop(Room& r, net::StopReason reason, std::uint32_t frame, const std::string& text) {
  for (std::uint64_t id : r.conns) send(id, net::Stopped{reason, frame, text});
  if (reason != net::StopReason::ReplayFailed)
    log_("match " + std::to_string(r.match_id) + " (room " + r.code + ") stopped: " + text);
  store_.close(r.match_id, "stopped: " + text, [](bool) {});
  drop_room(r.code);
}

void Lobby::drop_room(const std::string& code) {
  auto it = rooms_.find(code);
  if (it == rooms_.end()) return;
  for (std::uint64_t id : it->second->conns)
    if (Conn* c = conn(id); c && c->room == code) c->room.clear();
  rooms_.erase(it);
}

void Lobby::closed(std::uint64_t id, const std::string& why, double now) {
  Conn* c = conn(id);
  if (!c) return;
  char line[160];
  std::snprintf(line, sizeof line, "connection %llu closed after %.1f s, %ld messages",
                static_cast<unsigned long long>(id), now - c->opened, c->count);
  log_(std::string(line) + (c->name.empty() ? "" : ", " + quoted(c->name)) + ": " + why);
  if (Room* r = room_of(*c)) {
    const int s = static_cast<int>(c->side);
    r->conns[s] = 0;
    if (!r->match) {
      log_("room " + r->code + " of " + quoted(c->name) + " closed unjoined: its creator left");
      drop_room(r->code);
    } else if (!r->finishing) {
      if (r->conns[1 - s]) send(r->conns[1 - s], net::PeerLeft{c->name + " left the match: the connection was lost"});
      finish(*r, net::Outcome::Abandoned, s == 0 ? 2 : 1);
    }
  }
  conns_.erase(id);
}

void Lobby::tick(double now) {
  for (auto& [id, c] : conns_) {
    if (c->closing) continue;
    if (!c->welcomed && now - c->opened > kHelloSeconds) refuse(*c, ErrorCode::Idle, "no hello");
    else if (now - c->heard > config_.idle_seconds) refuse(*c, ErrorCode::Idle, "nothing heard for too long");
  }
  std::vector<std::string> expired, unended;
  for (auto& [code, r] : rooms_) {
    if (!r->match && now - r->created > config_.room_seconds) expired.push_back(code);
    if (r->match && !r->finishing && r->match->any_end() && now - r->first_end > kSecondEndSeconds)
      unended.push_back(code);
  }
  for (const std::string& code : expired) {
    Room& r = *rooms_[code];
    log_("room " + code + " of " + quoted(r.players[0].name) + " closed unjoined: nobody came");
    send(r.conns[0], net::Error{ErrorCode::NoSuchRoom, "nobody joined room " + code + " in time"});
    drop_room(code);
  }
  // One device said the match is over and the other never did: the server's replay decides.
  for (const std::string& code : unended) finish(*rooms_[code], net::Outcome::Played, 0);
  // An address's wrong codes are forgotten once its bucket is full again.
  for (auto it = wrong_codes_.begin(); it != wrong_codes_.end();) {
    TokenBucket probe = it->second;
    it = probe.take(now, kWrongCodesBurst) ? wrong_codes_.erase(it) : std::next(it);
  }
}

void Lobby::shutdown() {
  std::vector<std::string> codes;
  for (auto& [code, r] : rooms_) codes.push_back(code);
  for (const std::string& code : codes)
    if (auto it = rooms_.find(code); it != rooms_.end() && it->second->match)
      stop(*it->second, net::StopReason::ServerClosing, it->second->match->next_frame(), "the server is shutting down");
  for (auto& [id, c] : conns_) refuse(*c, ErrorCode::Busy, "the server is shutting down");
}

}  // namespace korv::server
