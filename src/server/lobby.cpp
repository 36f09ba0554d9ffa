/*
 * Runs the server's side of the game protocol: a message from a connection is metered, decoded,
 * then answered, ignored or turned into a call on the MatchStore. The store answers through
 * callbacks and sends news through on_event, and both look connections up again by id, since one
 * may have closed meanwhile. conns_ owns the connections; seats_ maps a match to the ids of those
 * seated here, and seat and unseat keep it in step with Conn::match. A Conn's relayed and known
 * tell how far its device lags behind the kept input, and relay closes that gap.
 */
#include "server/lobby.h"

#include <cstdio>

#include "net/lockstep.h"
#include "net/versions.h"
#include "server/match.h"
#include "server/secret.h"

namespace korv::server {

using net::ErrorCode;
using net::Side;

namespace {

constexpr double kHelloSeconds = 10;  // a connection must say hello this soon
constexpr int kWrongGuessesPerConnection = 5;
// Wrong room codes and rejoin secrets from one address: a few a minute, so guessing a code
// takes years.
constexpr double kWrongGuessesPerMinute = 6, kWrongGuessesBurst = 10;
// Per connection, times the server's speed: a device in a match sends about 22 messages and
// 2 KB a second, and after a lost connection sends again what the loss swallowed.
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

// Both devices get the same seed, setup and players in seat order; only `you` differs between
// them.
net::Start start_message(const MatchInfo& i, Side you) {
  return net::Start{i.seed, you, i.setup.rounds, i.setup.wind, kDigestInterval, i.players[0], i.players[1]};
}

}  // namespace

// What the lobby knows of one connection from open() to closed(). The peer is pointed to, not
// owned, so it has to live until closed() has erased this. The rates grow with the speed: at speed
// 10 a connection may send 1200 messages a second instead of 120.
struct Lobby::Conn {
  Conn(Peer& p, std::uint64_t i, std::string a, double now, double speed)
      : peer(&p), id(i), address(std::move(a)), opened(now), heard(now),
        messages(kMessagesPerSecond * speed, kMessagesBurst * speed), bytes(kBytesPerSecond * speed, kBytesBurst * speed) {}
  Peer* peer;
  std::uint64_t id;
  std::string address;
  // Both on the caller's clock. The hello deadline counts from opened; the idle limit counts from
  // heard, which every message moves.
  double opened, heard;
  TokenBucket messages, bytes;
  long count = 0;
  // closing is set by refuse(): from then on incoming messages are dropped and send() does
  // nothing, while the entry stays until closed() removes it.
  bool welcomed = false, closing = false;
  std::string name;
  // Counted over the connection's whole life: a right guess does not set it back.
  int wrong_guesses = 0;
  bool played = false;  // has been in a match
  bool busy = false;    // a room or a rejoin asked for, not answered yet
  // Taken from the latest Rejoin, 0 before one comes; they go into the Holder that names this
  // connection to the store.
  std::uint64_t device = 0;
  std::uint32_t attempt = 0;
  // The seat it holds (match 0: none).
  std::uint64_t match = 0;
  Side side = Side::Left;
  bool started = false;          // it has the match's Start
  std::uint32_t relayed = 0;     // the device holds frames 0 .. relayed - 1
  std::uint32_t known = 0;       // the store holds frames 0 .. known - 1
  // One fetch at a time: a second one begun before the first has answered would start from the
  // same frame and send the device the same input twice.
  bool fetching = false;
  std::string code;
  net::Player players[2];
};

Lobby::Lobby(const Config& config, MatchStore& store, std::string process, ReplayRunner replay, LogLine log)
    : config_(config), store_(store), process_(std::move(process)), replay_(std::move(replay)), log_(std::move(log)) {
  store_.on_event = [this](const StoreEvent& e) { on_event(e); };
}

// The callback holds `this`, and the store is only referenced here and may live on, so it must not
// keep a way into a lobby that is gone.
Lobby::~Lobby() { store_.on_event = nullptr; }

Lobby::Conn* Lobby::conn(std::uint64_t id) {
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : it->second.get();
}

// Null when the match has no one seated in this process, or when that seat is empty. An empty seat
// holds 0, so connection ids have to start above 0.
Lobby::Conn* Lobby::seated(std::uint64_t match, Side side) {
  auto it = seats_.find(match);
  return it == seats_.end() ? nullptr : conn(it->second[seat_index(side)]);
}

Holder Lobby::holder(const Conn& c) const { return Holder{process_, c.id, c.device, c.attempt}; }

// Does nothing for a connection that is gone or closing, so callers need not check before they
// answer.
void Lobby::send(std::uint64_t id, const net::ServerMessage& m) {
  if (Conn* c = conn(id); c && !c->closing) c->peer->send(net::encode(m));
}

// Only marks the connection and asks the peer to close; the Conn itself stays. The peer must not
// call closed() from inside close(): tick() and shutdown() call this while they walk conns_, and
// callers may still use c afterwards.
void Lobby::refuse(Conn& c, ErrorCode code, const std::string& text) {
  if (c.closing) return;
  c.closing = true;
  c.peer->close(code, text);
}

// Leaves the old seat first, so that one connection is never listed under two matches. The counts
// start again at 0, so a rejoin has to set relayed after this call, not before.
void Lobby::seat(Conn& c, std::uint64_t match, Side side) {
  unseat(c);
  c.match = match;
  c.side = side;
  c.started = c.fetching = false;
  c.relayed = c.known = 0;
  seats_[match][seat_index(side)] = c.id;
}

void Lobby::unseat(Conn& c) {
  if (!c.match) return;
  auto it = seats_.find(c.match);
  if (it != seats_.end()) {
    // A newer connection may have been put in this seat already; its id must not be wiped by the
    // older one's leaving.
    if (it->second[seat_index(c.side)] == c.id) it->second[seat_index(c.side)] = 0;
    // Entries without a connection must go, because create_room measures the server's load by the
    // size of this map.
    if (!it->second[0] && !it->second[1]) seats_.erase(it);
  }
  // Callbacks still under way compare the match they were made for with this, so setting it to 0
  // makes them drop their answers.
  c.match = 0;
  c.started = false;
}

void Lobby::open(Peer& peer, std::uint64_t id, const std::string& address, double now) {
  conns_[id] = std::make_unique<Conn>(peer, id, address, now, config_.speed);
}

void Lobby::message(std::uint64_t id, std::string_view bytes, double now) {
  // Kept for the store's callbacks and events, which bring no time of their own.
  now_ = now;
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
  // Answered in every state, even before the hello. A ping keeps the idle limit away, since heard
  // has moved already, but not the hello deadline.
  if (std::holds_alternative<net::Ping>(m)) return send(id, net::Pong{std::get<net::Ping>(m).token});
  if (!c.welcomed) {
    if (auto* h = std::get_if<net::Hello>(&m)) return hello(c, *h);
    return refuse(c, ErrorCode::OutOfTurn, "the first message must be a hello");
  }
  if (std::holds_alternative<net::Hello>(m)) return refuse(c, ErrorCode::OutOfTurn, "a second hello");
  // The bytes are copied because the view may not outlive this call, while the store's answer may
  // need them later to relay the batch as it came.
  if (c.match) return in_match(c, m, std::string(bytes), now);
  const bool room_message = std::holds_alternative<net::CreateRoom>(m) || std::holds_alternative<net::JoinRoom>(m) ||
                            std::holds_alternative<net::Rejoin>(m);
  // A second request could be answered while the first is under way, and the later answer would
  // push the connection out of the seat it had just been given.
  if (room_message && c.busy) return refuse(c, ErrorCode::OutOfTurn, "one room at a time");
  if (auto* cr = std::get_if<net::CreateRoom>(&m)) return create_room(c, *cr, now);
  if (auto* j = std::get_if<net::JoinRoom>(&m)) return join_room(c, *j, now);
  if (auto* r = std::get_if<net::Rejoin>(&m)) return rejoin(c, *r, now);
  if (std::holds_alternative<net::Leave>(m)) return;  // in no room: nothing to leave
  // What a device sent before it heard its match was over is no fault of its own.
  if (c.played) return;
  refuse(c, ErrorCode::OutOfTurn, "match messages outside a match");
}

void Lobby::hello(Conn& c, const net::Hello& m) {
  // Both numbers must be equal: a game newer than the server is refused just as an older one is.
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

// Counts a wrong guess and tells whether the connection may go on. The first five can pass; the
// sixth fails on the count alone and takes nothing from the address's bucket. try_emplace leaves
// an existing bucket as it is, so connecting again gives the address no fresh allowance.
bool Lobby::wrong_guess(Conn& c, double now) {
  auto [bucket, fresh] = wrong_guesses_.try_emplace(c.address, kWrongGuessesPerMinute / 60.0, kWrongGuessesBurst);
  (void)fresh;
  return ++c.wrong_guesses <= kWrongGuessesPerConnection && bucket->second.take(now);
}

void Lobby::create_room(Conn& c, const net::CreateRoom& m, double now) {
  // Counts the matches with at least one connection seated in this process, whether they wait or
  // play.
  if (seats_.size() >= static_cast<std::size_t>(config_.max_rooms))
    return send(c.id, net::Error{ErrorCode::Busy, "the server has no room for another match now; try again soon"});
  if (!store_.accepting())
    return send(c.id, net::Error{ErrorCode::Busy, "the server's storage is full: no new matches for now; try again later"});
  // The secret itself goes to the device alone; the store is given its hash, and a Rejoin is
  // checked by hashing what the device shows.
  const net::Secret secret = new_secret();
  const net::Player creator{c.name, m.colour};
  c.busy = true;
  store_.open_room(m, creator, hash_secret(secret), holder(c), now,
                   [this, id = c.id, secret, creator](MatchStore::Opened o) {
                     Conn* cp = conn(id);
                     if (!cp) return;
                     cp->busy = false;
                     if (!o.ok)
                       return send(id, net::Error{ErrorCode::Busy, "the server cannot keep a new room now; try again soon"});
                     seat(*cp, o.id, Side::Left);
                     cp->code = o.code;
                     cp->players[0] = creator;
                     // The match number and the secret are what a later Rejoin must show, so the
                     // device gets them before anything else about the room.
                     send(id, net::Seat{o.id, secret});
                     send(id, net::RoomCreated{o.code});
                   });
}

void Lobby::join_room(Conn& c, const net::JoinRoom& m, double now) {
  if (!store_.accepting())
    return send(c.id, net::Error{ErrorCode::Busy, "the server's storage is full: no new matches for now; try again later"});
  const net::Secret secret = new_secret();
  c.busy = true;
  store_.join_room(m.code, net::Player{c.name, m.colour}, hash_secret(secret), holder(c), now,
                   [this, id = c.id, secret, code = m.code](MatchStore::Joined j) {
                     Conn* cp = conn(id);
                     if (!cp) return;
                     Conn& cj = *cp;
                     cj.busy = false;
                     switch (j.status) {
                       case MatchStore::JoinStatus::NoSuchRoom:
                         // Only an unknown code counts as a wrong guess; a room already playing or
                         // a failure of the store costs the player nothing.
                         if (!wrong_guess(cj, now_)) return refuse(cj, ErrorCode::TooManyTries, "too many wrong room codes");
                         return send(id, net::Error{ErrorCode::NoSuchRoom, "there is no room " + code});
                       case MatchStore::JoinStatus::Playing:
                         return send(id, net::Error{ErrorCode::RoomFull, "room " + code + " is playing already"});
                       case MatchStore::JoinStatus::Failed:
                         return send(id, net::Error{ErrorCode::Busy, "the server cannot keep a new match now"});
                       case MatchStore::JoinStatus::Joined: break;
                     }
                     seat(cj, j.info.id, Side::Right);
                     cj.played = true;
                     log_("room " + j.info.code + ": " + describe(j.info) + ": match " + std::to_string(j.info.id) +
                          " starts");
                     send(id, net::Seat{j.info.id, secret});
                     // This sends the joiner's Start. The creator's comes with the store's Started
                     // event, which passes over a connection that has its Start already.
                     start(cj, j.info, false);
                   });
}

void Lobby::rejoin(Conn& c, const net::Rejoin& m, double now) {
  c.busy = true;
  // Set before holder(c) is taken below, as the Holder copies both values and the claim would
  // otherwise carry old ones.
  c.device = m.device;
  c.attempt = m.attempt;
  store_.claim_seat(m.match, hash_secret(m.secret), holder(c), now,
                    [this, id = c.id, match = m.match, claimer = holder(c), have = m.have](MatchStore::Claimed cl) {
    Conn* cp = conn(id);
    if (!cp) {
      // Closed before the seat was its: the seat is empty again, and the match waits (for
      // a while) for the device to come back.
      if (cl.status == MatchStore::ClaimStatus::Claimed && cl.info.state != MatchState::Over)
        store_.release_seat(match, cl.side, claimer, now_);
      return;
    }
    Conn& cr = *cp;
    cr.busy = false;
    switch (cl.status) {
      case MatchStore::ClaimStatus::NoSuchMatch:
        if (!wrong_guess(cr, now_)) return refuse(cr, ErrorCode::TooManyTries, "too many wrong rejoins");
        return send(id, net::Error{ErrorCode::NoSuchMatch, "the server does not know that match (any more)"});
      case MatchStore::ClaimStatus::Stale:
        // The seat belongs to a later attempt of the same device, so this connection is closed
        // without having been seated.
        return refuse(cr, ErrorCode::Replaced, "a newer connection of this device holds the seat");
      case MatchStore::ClaimStatus::Failed:
        return refuse(cr, ErrorCode::Busy, "the server cannot reach its matches now; try again soon");
      case MatchStore::ClaimStatus::Claimed: break;
    }
    const MatchInfo& i = cl.info;
    // No seat is taken in a match that has ended: the device gets the stored closing message, or a
    // plain error when there is none. played is set so that match messages it sent before hearing
    // this are ignored.
    if (i.state == MatchState::Over) {  // it ended meanwhile: how
      cr.played = true;
      if (!i.over.empty()) cr.peer->send(i.over);
      else send(id, net::Error{ErrorCode::NoSuchMatch, "the room closed"});
      return;
    }
    seat(cr, i.id, cl.side);
    cr.code = i.code;
    cr.players[0] = i.players[0];
    cr.players[1] = i.players[1];
    // The second player has not come, so there is no Start to send yet; the Started event will
    // bring it to this seat.
    if (i.state == MatchState::Waiting) return send(id, net::RoomCreated{i.code});
    cr.played = true;
    log_("match " + std::to_string(i.id) + " (room " + i.code + "): " + quoted(cr.name) + " is back");
    // The device's own count is trusted no further than the store's. With 80 frames of 100 it is
    // sent 80 to 99; if it claims 120, relayed becomes 100 and nothing is sent. This stands after
    // seat(), which clears relayed, and before start(), which begins the relaying.
    cr.relayed = std::min(have, i.next);
    start(cr, i, true);
  });
}

// Start goes out first, then on a return the Resume, then the other player's absence, and input
// last, so the device knows its match before any frame of it arrives.
void Lobby::start(Conn& c, const MatchInfo& i, bool resume) {
  c.started = true;
  c.code = i.code;
  c.players[0] = i.players[0];
  c.players[1] = i.players[1];
  send(c.id, start_message(i, c.side));
  if (resume) send(c.id, net::Resume{i.next, i.digested[seat_index(c.side)], i.ended[seat_index(c.side)]});
  const int other = 1 - seat_index(c.side);
  // Below 0 means the other player is present. The seconds travel in 16 bits, so 70000 is sent as
  // 65535 instead of wrapping round to 4464.
  if (i.away_left[other] >= 0)
    send(c.id, net::PeerAway{static_cast<Side>(other), static_cast<std::uint16_t>(std::min(65535.0, i.away_left[other])),
                             i.players[other].name});
  c.known = std::max(c.known, i.next);
  relay(c);
}

// Brings the device from relayed up to known by one fetch from the store, and does nothing when it
// is level, has no Start yet or is being served already. With relayed 40 and known 60 it asks for
// the input from frame 40 on.
void Lobby::relay(Conn& c) {
  if (c.fetching || !c.started || c.relayed >= c.known) return;
  c.fetching = true;
  store_.fetch(c.match, c.relayed, [this, id = c.id, match = c.match](bool ok, std::vector<net::Frames> batches) {
    Conn* cp = conn(id);
    // The connection may have left this match or taken a seat in another. Returning with fetching
    // still set does no harm, as seat() clears it for the next match.
    if (!cp || cp->match != match) return;
    cp->fetching = false;
    if (!ok) return refuse(*cp, ErrorCode::Busy, "the server cannot reach the match's input now; reconnecting");
    // A fetched batch may begin before the frame asked for, so rebatch is told where the device
    // stands. relayed moves with each batch sent, and always names the next frame due.
    for (const net::Frames& b : net::rebatch(batches, cp->relayed)) {
      send(id, b);
      cp->relayed = b.last() + 1;
    }
    // The fetch may have brought frames newer than the last event told of; known must not fall
    // behind relayed.
    cp->known = std::max(cp->known, cp->relayed);
    // Looks again, because known may have risen while the fetch was under way and relay() turned
    // those calls away.
    relay(*cp);
  });
}

void Lobby::in_match(Conn& c, const net::ClientMessage& m, const std::string& bytes, double now) {
  if (!c.started) {  // the room waits for its second player
    if (std::holds_alternative<net::Leave>(m)) {
      log_("room " + c.code + " of " + quoted(c.name) + " closed unjoined: left");
      // The store is told before unseat(), which clears the match number this call needs.
      store_.leave(c.match, c.side, holder(c), net::Outcome::Forfeit, now);
      return unseat(c);
    }
    return refuse(c, ErrorCode::OutOfTurn, "only leaving is possible while the room waits for a player");
  }
  // Copied, as the answers may come after c is gone.
  const std::uint64_t id = c.id, match = c.match;
  auto answer = [this, id, match](const MatchStore::Verdict& v) { answered(id, match, v); };
  if (auto* f = std::get_if<net::Frames>(&m)) {
    // end is one past the last frame: a batch of frames 100 to 107 has first 100 and end 108,
    // which is what relayed becomes.
    const std::uint32_t first = f->first, end = f->last() + 1;
    const Side side = c.side;
    store_.frames(match, side, holder(c), *f, bytes, now, [this, id, match, side, first, end, bytes](MatchStore::Verdict v) {
      if (v.status != MatchStore::Verdict::Status::Ok) return answered(id, match, v);
      // Moves on only when the batch joins what the device is known to hold; across a gap, relayed
      // would claim frames it may not have.
      if (Conn* cp = conn(id); cp && cp->match == match && cp->relayed == first)
        cp->relayed = end;  // its own frames: the device has them
      // Relayed as it came, once it is kept, straight to the other device when it is here;
      // even when the sender's connection is gone meanwhile (its turn's last frames may be
      // these, and it will not send them again).
      Conn* o = seated(match, net::other(side));
      // A device without its Start gets these frames later, when start() relays from the store.
      if (!o || !o->started) return;
      o->known = std::max(o->known, end);
      // The short way is open only if the other device stands exactly at this batch and no fetch
      // is under way. If it stands at 96 and the batch starts at 100, sending it now would put 100
      // ahead of 96, so known rises and relay() fetches from 96 on.
      if (!o->fetching && o->relayed == first) {
        if (!o->closing) o->peer->send(bytes);
        o->relayed = end;
      } else {
        relay(*o);
      }
    });
  } else if (auto* d = std::get_if<net::Digest>(&m)) {
    store_.digest(match, c.side, holder(c), *d, answer);
  } else if (auto* e = std::get_if<net::End>(&m)) {
    store_.end(match, c.side, holder(c), *e, now, answer);
  } else if (std::holds_alternative<net::Leave>(m)) {
    // The seat is not given up here; the Over event sends the match's end to both seats and
    // empties them.
    store_.leave(match, c.side, holder(c), net::Outcome::Forfeit, now);
  } else if (std::holds_alternative<net::Rejoin>(m)) {
    refuse(c, ErrorCode::OutOfTurn, "a rejoin from a connection that holds a seat");
  } else {
    refuse(c, ErrorCode::OutOfTurn, "room messages during a match");
  }
}

// Deals with the store's verdict on a message. A stopped match is logged even if its sender has
// gone; the rest needs the connection still in the same match. Ok and Stale ask for nothing more.
void Lobby::answered(std::uint64_t id, std::uint64_t match, const MatchStore::Verdict& v) {
  using Status = MatchStore::Verdict::Status;
  if (!v.stopped.empty()) log_("match " + std::to_string(match) + " stopped: " + v.stopped);
  Conn* c = conn(id);
  if (!c || c->match != match || v.status == Status::Ok || v.status == Status::Stale) return;
  if (v.status == Status::Failed) {
    // Not kept: the device comes back and sends it again.
    return refuse(*c, ErrorCode::Busy, "the server could not keep the match's input; reconnecting");
  }
  if (v.status == Status::Lost) {
    // The seat went while this connection still held it: the device comes back for it.
    unseat(*c);
    // Unseated before the refusal, so that closed() does not later release a seat this connection
    // no longer holds.
    return refuse(*c, ErrorCode::Busy, "the server lost this connection's seat; reconnecting");
  }
  // Against the rules: the other device is told, and wins the match.
  store_.leave(match, c->side, holder(*c), net::Outcome::Abandoned, now_);
  refuse(*c, ErrorCode::OutOfTurn, v.why);
}

// Turns the store's news into messages for the seats held here. An event may concern a match with
// nobody in this process; seated() then gives null and nothing is sent.
void Lobby::on_event(const StoreEvent& e) {
  using Kind = StoreEvent::Kind;
  switch (e.kind) {
    case Kind::Started:
      // The joiner may have had its Start from join_room's callback already; started keeps it from
      // getting a second one.
      for (Side s : {Side::Left, Side::Right})
        if (Conn* c = seated(e.match, s); c && !c->started) {
          c->played = true;
          start(*c, e.info, false);
        }
      break;
    case Kind::Frames:
      if (Conn* c = seated(e.match, net::other(e.side)); c && c->started) {
        // in_match may have sent these frames straight on before the event came; relayed has then
        // reached known and relay() returns at once.
        c->known = std::max(c->known, e.next);
        relay(*c);
      }
      break;
    case Kind::Away:
    case Kind::Back:
      if (Conn* c = seated(e.match, net::other(e.side)); c && c->started) {
        const std::string& name = c->players[seat_index(e.side)].name;
        if (e.kind == Kind::Away)
          send(c->id, net::PeerAway{e.side, static_cast<std::uint16_t>(std::min(65535.0, e.seconds)), name});
        else
          send(c->id, net::PeerBack{e.side, name});
      }
      break;
    case Kind::Replaced:
      // Connection ids are counted in each process, so the process is compared before the id. The
      // match is compared too, since the connection may have moved on. Unseating first keeps
      // closed() from releasing the seat that the newer connection now holds.
      if (e.holder.process == process_)
        if (Conn* c = conn(e.holder.conn); c && c->match == e.match) {
          unseat(*c);
          refuse(*c, ErrorCode::Replaced, "this match was taken up by a newer connection");
        }
      break;
    case Kind::Left:
      // Sent to the player who stays. Running out of time replaces the whole text, so the lost
      // connection is mentioned only when the time had not run out.
      if (Conn* c = seated(e.match, net::other(e.side))) {
        const std::string& name = c->players[seat_index(e.side)].name;
        std::string text = name + " left the match";
        if (e.timed_out) text = name + " did not come back in time";
        else if (e.outcome == net::Outcome::Abandoned) text += ": the connection was lost";
        send(c->id, net::PeerLeft{text});
      }
      break;
    case Kind::Over:
      for (Side s : {Side::Left, Side::Right})
        if (Conn* c = seated(e.match, s)) {
          // The message comes encoded from the store, so it goes to the peer directly and not
          // through send(), which would encode it. The connection stays open and, once unseated,
          // may ask for another room.
          if (!c->closing) c->peer->send(e.over);
          unseat(*c);
        }
      break;
    case Kind::Finish: finish(e.job); break;
    case Kind::Expired:
      if (e.here) log_("room " + e.info.code + " of " + quoted(e.info.players[0].name) + " closed unjoined: nobody came");
      // Only the creator's seat can be filled in a room nobody joined. Leaving it lets the same
      // connection open or join another.
      if (Conn* c = seated(e.match, Side::Left)) {
        unseat(*c);
        send(c->id, net::Error{ErrorCode::NoSuchRoom, "nobody joined room " + e.info.code + " in time"});
      }
      break;
  }
}

std::string Lobby::describe(const MatchInfo& i) const {
  return quoted(i.players[0].name) + " and " + quoted(i.players[1].name) + ", " + std::to_string(i.setup.rounds) +
         " rounds, wind " + (i.setup.wind ? "on" : "off");
}

// Settles a match that has stopped: fetch all its input, replay it, compare, then give the store
// the closing message and a summary. Each way through ends in one call of finished(), also when
// the input cannot be fetched or the replay disagrees.
void Lobby::finish(const FinishJob& job) {
  const MatchInfo& i = job.info;
  const std::string head = "match " + std::to_string(i.id) + " (room " + i.code + ")";
  if (job.empty) {  // not a single frame: nothing to replay
    log_(head + " ended: " + outcome_name(job.outcome) + " before its first frame");
    return store_.finished(i.id, net::encode(net::ServerMessage{net::Result{job.outcome, static_cast<std::uint8_t>(job.winner)}}),
                           "ended before its first frame");
  }
  // Made without its batches, which are moved in once the fetch has answered; the callback is
  // mutable for that reason.
  ReplayJob rj{i.seed, {i.setup.rounds, i.setup.wind, i.players[0], i.players[1]}, {}, job.last_frame, job.agreed};
  store_.fetch(i.id, 0, [this, job, rj, head](bool ok, std::vector<net::Frames> batches) mutable {
    if (!ok) {
      const std::string why = "the server lost the match's input";
      log_(head + " stopped: " + why);
      return store_.finished(job.info.id, net::encode(net::ServerMessage{net::Stopped{net::StopReason::ReplayFailed, 0, why}}),
                             "stopped: " + why);
    }
    rj.batches = std::move(batches);
    replay_(std::move(rj), [this, job, head](ReplayOutcome o) {
      const MatchInfo& info = job.info;
      const bool played = job.outcome == net::Outcome::Played;
      // Reaching the match's end is asked only of a match played to the end, since a forfeited or
      // abandoned one stops earlier. A digest counts against the replay only if one was compared.
      if (!o.error.empty() || (played && !o.match_ended) || (o.digest_checked && !o.digest_agrees)) {
        const std::string why = !o.error.empty() ? o.error
                                : !o.match_ended ? "the server's replay did not reach the match's end"
                                                 : "the server's replay differs from both devices";
        log_(head + " stopped: " + why);
        return store_.finished(info.id,
                               net::encode(net::ServerMessage{net::Stopped{net::StopReason::ReplayFailed, o.frames, why}}),
                               "stopped: " + why);
      }
      net::Result res;
      res.outcome = job.outcome;
      // A winner settled by the way the match ended goes before the replay's own; 0 leaves it to
      // the replay.
      res.winner = static_cast<std::uint8_t>(job.winner ? job.winner : o.winner());
      res.frames = o.frames;
      res.rounds = static_cast<std::uint8_t>(o.rounds);
      res.left_rounds = static_cast<std::uint8_t>(o.left_rounds);
      res.right_rounds = static_cast<std::uint8_t>(o.right_rounds);
      res.left_money = static_cast<std::int32_t>(o.left_money);
      res.right_money = static_cast<std::int32_t>(o.right_money);
      const std::string who = quoted(info.players[0].name) + " " + std::to_string(o.left_rounds) + " - " +
                              std::to_string(o.right_rounds) + " " + quoted(info.players[1].name);
      // Winners count from 1 and players from 0: winner 2 is players[1], the right seat, and 0
      // must be caught first as it would index before the array.
      const std::string winner = res.winner == 0 ? "neither" : quoted(info.players[res.winner - 1].name);
      const std::string summary = std::string("ended: ") + outcome_name(job.outcome) + ", " + who + ", winner " + winner +
                                  ", money " + std::to_string(o.left_money) + " / " + std::to_string(o.right_money) +
                                  ", " + std::to_string(o.frames) + " frames" + (o.digest_checked ? ", digests agree" : "");
      store_.finished(info.id, net::encode(net::ServerMessage{res}), summary);
      log_(head + " " + summary);
    });
  });
}

void Lobby::closed(std::uint64_t id, const std::string& why, double now) {
  now_ = now;
  Conn* c = conn(id);
  if (!c) return;
  char line[160];
  std::snprintf(line, sizeof line, "connection %llu closed after %.1f s, %ld messages",
                static_cast<unsigned long long>(id), now - c->opened, c->count);
  // The name and the reason are added outside the fixed buffer, so a long one is not cut.
  log_(std::string(line) + (c->name.empty() ? "" : ", " + quoted(c->name)) + ": " + why);
  if (c->match) {
    // Released before unseat() clears the match, so the store learns which seat lost its
    // connection; after that no event finds this connection.
    store_.release_seat(c->match, c->side, holder(*c), now);
    unseat(*c);
  }
  // c is gone from here on. Answers still to come find no connection under this id.
  conns_.erase(id);
}

void Lobby::tick(double now) {
  now_ = now;
  for (auto& [id, c] : conns_) {
    if (c->closing) continue;
    // The hello deadline runs from the opening, so pings do not extend it; a welcomed connection
    // has only the idle limit to keep.
    if (!c->welcomed && now - c->opened > kHelloSeconds) refuse(*c, ErrorCode::Idle, "no hello");
    else if (now - c->heard > config_.idle_seconds) refuse(*c, ErrorCode::Idle, "nothing heard for too long");
  }
  store_.tick(now);
  // An address's wrong guesses are forgotten once its bucket is full again.
  for (auto it = wrong_guesses_.begin(); it != wrong_guesses_.end();) {
    // A copy is asked for the full burst, which a full bucket alone can give, so the test takes
    // nothing from the real one. At 6 a minute an emptied bucket of 10 needs 100 seconds.
    TokenBucket probe = it->second;
    it = probe.take(now, kWrongGuessesBurst) ? wrong_guesses_.erase(it) : std::next(it);
  }
}

// Closes the connections but leaves them in conns_ until closed() is called for each. With a
// durable store the devices are told of a restart and get no Stopped, because their matches can go
// on.
void Lobby::shutdown() {
  const bool kept = store_.durable();
  for (auto& [id, c] : conns_) {
    if (kept) {
      // Its match waits: the device reconnects once the server is back.
      refuse(*c, ErrorCode::Busy, "the server is restarting");
    } else {
      // Sent before refuse(), after which send() would drop it.
      if (c->match && c->started)
        send(id, net::Stopped{net::StopReason::ServerClosing, c->relayed, "the server is shutting down"});
      refuse(*c, ErrorCode::Busy, "the server is shutting down");
    }
  }
}

}  // namespace korv::server
