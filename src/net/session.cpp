#include "net/session.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "net/versions.h"

namespace korv::net {

namespace {

// A quiet connection says something this often, well inside the server's idle limit.
constexpr double kPingSeconds = 10;
// The pause before the first try to get a lost connection back, doubling to the longest.
constexpr double kFirstRetrySeconds = 0.25, kLongestRetrySeconds = 5;

// Errors after which the connection is worth trying again: the server was busy or
// restarting, or this device was quiet for too long. Anything else is final.
bool worth_retrying(const std::optional<ErrorCode>& e) {
  return !e || *e == ErrorCode::Busy || *e == ErrorCode::Idle;
}

}  // namespace

const char* phase_name(Session::Phase p) {
  switch (p) {
    case Session::Phase::Connecting: return "connecting";
    case Session::Phase::Lobby: return "lobby";
    case Session::Phase::Waiting: return "waiting";
    case Session::Phase::Playing: return "playing";
    case Session::Phase::Over: return "over";
    case Session::Phase::Failed: return "failed";
  }
  return "?";
}

std::string seat_text(const Seat& seat) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 60; i >= 0; i -= 4) s += kHex[(seat.match >> i) & 15];
  s += ' ';
  for (std::uint8_t b : seat.secret) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

bool parse_seat(std::string_view text, Seat& out) {
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (text.size() != 16 + 1 + 2 * kSecretBytes || text[16] != ' ') return false;
  Seat s;
  for (int i = 0; i < 16; ++i) {
    const int d = digit(text[static_cast<std::size_t>(i)]);
    if (d < 0) return false;
    s.match = s.match << 4 | static_cast<unsigned>(d);
  }
  for (std::size_t i = 0; i < kSecretBytes; ++i) {
    const int hi = digit(text[17 + 2 * i]), lo = digit(text[18 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    s.secret[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  if (s.match == 0) return false;
  out = s;
  return true;
}

Session::Session(Transport& transport, std::string name) : transport_(transport), name_(std::move(name)) {
  // The device's number tells the server which of two reconnections of one session is the
  // newer; it is no secret, only different from other sessions'.
  std::random_device rd;
  device_ = (static_cast<std::uint64_t>(rd()) << 32 | rd()) ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  if (device_ == 0) device_ = 1;
  jitter_ = device_;
}

void Session::connect(const std::string& url) {
  url_ = url;
  phase_ = Phase::Connecting;
  link_ = Link::Connecting;
  hello_sent_ = false;
  last_error_.reset();
  ++attempt_;
  transport_.connect(url);
}

void Session::rejoin(const std::string& url, const Seat& seat) {
  seat_ = seat;
  rejoining_ = true;
  connect(url);
}

void Session::send(const ClientMessage& m) {
  transport_.send(encode(m));
  last_sent_ = now_;
}

void Session::fail(const std::string& why) {
  if (phase_ == Phase::Failed) return;
  phase_ = Phase::Failed;
  error_ = why;
  rejoining_ = false;
  transport_.close();
}

void Session::create_room(int rounds, int wind, int colour) {
  if ((phase_ != Phase::Lobby && phase_ != Phase::Over) || link_ != Link::Live) return;
  phase_ = Phase::Lobby;
  send(CreateRoom{static_cast<std::uint8_t>(rounds), static_cast<std::uint8_t>(wind), static_cast<std::uint8_t>(colour)});
}

void Session::join_room(const std::string& code, int colour) {
  if ((phase_ != Phase::Lobby && phase_ != Phase::Over) || link_ != Link::Live) return;
  phase_ = Phase::Lobby;
  join_error_.clear();
  send(JoinRoom{code, static_cast<std::uint8_t>(colour)});
}

void Session::leave() {
  if (phase_ != Phase::Waiting && phase_ != Phase::Playing) return;
  if (link_ == Link::Live) send(Leave{});
  else if (phase_ == Phase::Playing) leave_pending_ = true;  // said once the seat is back
  if (phase_ == Phase::Waiting) {
    // A room left while the connection is lost closes on its own on the server.
    phase_ = Phase::Lobby;
    seat_ = Seat{};
    code_.clear();
  }
}

void Session::poll(double now) {
  now_ = now;
  if (phase_ == Phase::Failed) return;
  if (link_ == Link::Down) {
    if (now < retry_at_) return;
    reconnect();
  }
  if (!hello_sent_ && transport_.state() == Transport::State::Open) {
    send(Hello{kProtocolVersion, kRulesVersion, name_});
    hello_sent_ = true;
  }
  std::string bytes;
  while (phase_ != Phase::Failed && link_ != Link::Down && transport_.receive(bytes)) {
    DecodedServer d = decode_server(bytes);
    if (!d.ok()) return fail("the server sent " + d.error);
    handle(d.message);
  }
  if (phase_ == Phase::Failed || link_ == Link::Down) return;
  if (transport_.state() == Transport::State::Closed)
    return lost(transport_.error().empty() ? "the connection to the server closed" : transport_.error());
  if (link_ != Link::Live) return;
  if (phase_ == Phase::Playing && owner_ == start_.you && out_.pending() >= batch_frames_) flush(false);
  if (phase_ != Phase::Connecting && now_ - last_sent_ >= kPingSeconds) send(Ping{++ping_token_});
}

void Session::lost(const std::string& why) {
  if (phase_ == Phase::Over && !rejoining_) return;  // the match is done; a new room connects anew
  if (!seated() || !worth_retrying(last_error_)) return fail(why);
  if (link_ == Link::Live || retries_ == 0) down_since_ = now_;
  if (now_ - down_since_ > kReconnectSeconds) return fail("lost the connection to the server: " + why);
  const double pause = std::min(kLongestRetrySeconds, kFirstRetrySeconds * static_cast<double>(1 << std::min(retries_, 5)));
  jitter_ ^= jitter_ << 13;
  jitter_ ^= jitter_ >> 7;
  jitter_ ^= jitter_ << 17;
  // Some spread, so the devices of a restarted server do not all come back at one instant.
  retry_at_ = now_ + pause * (0.75 + 0.5 * static_cast<double>(jitter_ % 1000) / 1000.0);
  ++retries_;
  link_ = Link::Down;
  transport_.close();
}

void Session::reconnect() {
  link_ = Link::Connecting;
  hello_sent_ = false;
  last_error_.reset();
  ++attempt_;
  transport_.connect(url_);
}

void Session::handle(ServerMessage& message) {
  if (std::holds_alternative<Welcome>(message)) {
    if (seated()) {
      send(Rejoin{seat_.match, seat_.secret, device_, attempt_, log_.end()});
      link_ = Link::Rejoining;
    } else {
      link_ = Link::Live;
      retries_ = 0;
      if (phase_ == Phase::Connecting) phase_ = Phase::Lobby;
    }
  } else if (auto* seat = std::get_if<Seat>(&message)) {
    seat_ = *seat;
  } else if (auto* rc = std::get_if<RoomCreated>(&message)) {
    code_ = rc->code;
    if (link_ == Link::Rejoining) {  // the room still waits
      link_ = Link::Live;
      retries_ = 0;
      rejoining_ = false;
      phase_ = Phase::Waiting;
    } else if (phase_ == Phase::Lobby) {
      phase_ = Phase::Waiting;
    }
  } else if (auto* s = std::get_if<Start>(&message)) {
    if (link_ == Link::Rejoining && phase_ == Phase::Playing) {
      // The match this session plays already: the seat is back, Resume says where it stands.
      if (s->seed != start_.seed || s->you != start_.you) fail("the server gave back another match");
      return;
    }
    begin_match(*s);
  } else if (auto* r = std::get_if<Resume>(&message)) {
    if (link_ != Link::Rejoining || phase_ != Phase::Playing) return fail("the server resumed a match out of turn");
    resume(*r);
  } else if (auto* f = std::get_if<Frames>(&message)) {
    std::string why;
    // The other side's frames, or while catching up any the server holds.
    const bool theirs = f->last() < catch_up_to_ || log_.owner_at_end() != start_.you;
    if (phase_ != Phase::Playing || !theirs) fail("the server relayed frames out of turn");
    else if (!log_.append(*f, why)) fail("the server relayed " + why);
    else if (on_frames) on_frames(*f, false);
  } else if (auto* res = std::get_if<Result>(&message)) {
    result_ = *res;
    phase_ = Phase::Over;
  } else if (auto* st = std::get_if<Stopped>(&message)) {
    stopped_ = *st;
    phase_ = Phase::Over;
  } else if (auto* e = std::get_if<Error>(&message)) {
    last_error_ = e->code;
    if (e->code == ErrorCode::NoSuchRoom || e->code == ErrorCode::RoomFull ||
        (e->code == ErrorCode::Busy && phase_ == Phase::Lobby && link_ == Link::Live)) {
      join_error_ = e->text;
      if (phase_ == Phase::Waiting) {  // nobody came: the room is gone
        phase_ = Phase::Lobby;
        code_.clear();
        seat_ = Seat{};
      }
    } else if (e->code == ErrorCode::NoSuchMatch) {
      fail(e->text);
    } else if (!worth_retrying(e->code) || !seated()) {
      fail(e->text);
    }  // else the server closes the connection, and the session comes back
  } else if (auto* p = std::get_if<PeerLeft>(&message)) {
    peer_left_ = p->text;
    away_name_.clear();
  } else if (auto* a = std::get_if<PeerAway>(&message)) {
    away_name_ = a->name;
    away_until_ = now_ + a->seconds;
  } else if (std::holds_alternative<PeerBack>(message)) {
    away_name_.clear();
  }
  if (phase_ == Phase::Over) {
    rejoining_ = false;
    away_name_.clear();
    catch_up_to_ = 0;
    if (link_ == Link::Rejoining) link_ = Link::Live;  // the match had ended meanwhile
  }
}

void Session::begin_match(const Start& s) {
  start_ = s;
  phase_ = Phase::Playing;
  owner_ = Side::Left;
  log_.clear();
  out_ = FrameBatcher{};
  next_ = catch_up_to_ = 0;
  digests_.clear();
  digest_sent_ = 0;
  over_frame_.reset();
  leave_pending_ = false;
  result_.reset();
  stopped_.reset();
  peer_left_.clear();
  away_name_.clear();
}

void Session::resume(const Resume& r) {
  link_ = Link::Live;
  retries_ = 0;
  rejoining_ = false;
  if (r.next > next_) catch_up_to_ = r.next;  // what the game has not played yet
  // What the lost connection swallowed: this device's own frames past the server's log.
  if (log_.end() > r.next)
    for (const Frames& b : rebatch(log_.batches(), r.next)) {
      send(b);
      if (on_frames) on_frames(b, true);
    }
  digest_sent_ = r.digested;
  send_digests();
  if (over_frame_ && !r.ended) {
    if (out_.pending()) flush(false);
    send(End{*over_frame_});
  }
  if (leave_pending_) {
    leave_pending_ = false;
    send(Leave{});
  }
}

bool Session::input(std::uint32_t frame, const InputState& local, InputState& out) {
  if (phase_ != Phase::Playing || frame != next_) return false;
  if (frame < log_.end()) {  // the other's, or caught up
    out = log_.at(frame);
    return true;
  }
  if (catching_up() || owner_ != start_.you) return false;
  out_.add(frame, local);
  out = local;
  return true;
}

void Session::flush(bool handover) {
  for (const Frames& f : out_.flush(handover)) {
    std::string why;
    log_.append(f, why);  // this device's own frames always follow on
    if (link_ == Link::Live) {
      send(f);
      if (on_frames) on_frames(f, true);
    }
  }
}

void Session::send_digests() {
  for (auto it = digests_.upper_bound(digest_sent_); it != digests_.end(); ++it) {
    send(Digest{it->first, it->second});
    digest_sent_ = it->first;
  }
}

void Session::frame_done(std::uint32_t frame, Side next_owner, std::uint64_t digest) {
  if (phase_ != Phase::Playing || frame != next_) return;
  if (frame < log_.end()) {
    // A frame of the log: the match must pass the turn exactly where the log does.
    if (log_.handover_after(frame) != (next_owner != owner_)) {
      if (link_ == Link::Live) send(Leave{});  // the other device need not wait for this one
      fail("the match went out of step at frame " + std::to_string(frame) + ": the devices disagree whose turn it is");
      return;
    }
  } else if (owner_ == start_.you && next_owner != owner_) {
    flush(true);
  }
  owner_ = next_owner;
  next_ = frame + 1;
  if (frame > 0 && frame % start_.digest_interval == 0) {
    digests_[frame] = digest;
    if (link_ == Link::Live) {
      if (out_.pending()) flush(false);  // the log must hold the frame first
      send_digests();
    }
  }
}

void Session::match_over(std::uint32_t frame) {
  if (phase_ != Phase::Playing || over_frame_) return;
  over_frame_ = frame;
  if (link_ != Link::Live) return;  // sent once the seat is back
  if (out_.pending()) flush(false);
  send(End{frame});
}

std::uint32_t Session::frames_waiting() const { return log_.end() > next_ ? log_.end() - next_ : 0; }

std::uint32_t Session::catch_up_frames() const {
  if (!catching_up()) return 0;
  return std::min(log_.end(), catch_up_to_) > next_ ? std::min(log_.end(), catch_up_to_) - next_ : 0;
}

}  // namespace korv::net
