#include "net/session.h"

#include "net/versions.h"

namespace korv::net {

namespace {

// A quiet connection says something this often, well inside the server's idle limit.
constexpr double kPingSeconds = 10;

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

Session::Session(Transport& transport, std::string name) : transport_(transport), name_(std::move(name)) {}

void Session::connect(const std::string& url) {
  phase_ = Phase::Connecting;
  hello_sent_ = false;
  transport_.connect(url);
}

void Session::send(const ClientMessage& m) {
  transport_.send(encode(m));
  last_sent_ = now_;
}

void Session::fail(const std::string& why) {
  if (phase_ == Phase::Failed) return;
  phase_ = Phase::Failed;
  error_ = why;
  transport_.close();
}

void Session::create_room(int rounds, int wind, int colour) {
  if (phase_ != Phase::Lobby && phase_ != Phase::Over) return;
  phase_ = Phase::Lobby;
  send(CreateRoom{static_cast<std::uint8_t>(rounds), static_cast<std::uint8_t>(wind), static_cast<std::uint8_t>(colour)});
}

void Session::join_room(const std::string& code, int colour) {
  if (phase_ != Phase::Lobby && phase_ != Phase::Over) return;
  phase_ = Phase::Lobby;
  join_error_.clear();
  send(JoinRoom{code, static_cast<std::uint8_t>(colour)});
}

void Session::leave() {
  if (phase_ == Phase::Waiting || phase_ == Phase::Playing) {
    send(Leave{});
    if (phase_ == Phase::Waiting) phase_ = Phase::Lobby;
  }
}

void Session::poll(double now) {
  now_ = now;
  if (phase_ == Phase::Failed) return;
  if (phase_ == Phase::Connecting && !hello_sent_ && transport_.state() == Transport::State::Open) {
    send(Hello{kProtocolVersion, kRulesVersion, name_});
    hello_sent_ = true;
  }
  std::string bytes;
  while (phase_ != Phase::Failed && transport_.receive(bytes)) {
    DecodedServer d = decode_server(bytes);
    if (!d.ok()) {
      fail("the server sent " + d.error);
      return;
    }
    handle(d.message);
  }
  if (phase_ == Phase::Failed) return;
  if (transport_.state() == Transport::State::Closed) {
    if (phase_ != Phase::Over) fail(transport_.error().empty() ? "the connection to the server closed" : transport_.error());
    return;
  }
  if (phase_ == Phase::Playing && owner_ == start_.you && batcher_.pending() >= batch_frames_) send_batches(false);
  if (phase_ != Phase::Connecting && now_ - last_sent_ >= kPingSeconds) send(Ping{++ping_token_});
}

void Session::handle(ServerMessage& message) {
  if (std::holds_alternative<Welcome>(message)) {
    if (phase_ == Phase::Connecting) phase_ = Phase::Lobby;
  } else if (auto* rc = std::get_if<RoomCreated>(&message)) {
    code_ = rc->code;
    if (phase_ == Phase::Lobby) phase_ = Phase::Waiting;
  } else if (auto* s = std::get_if<Start>(&message)) {
    start_ = *s;
    phase_ = Phase::Playing;
    owner_ = Side::Left;
    batcher_ = FrameBatcher{};
    feed_ = FrameFeed{0};
    over_sent_ = false;
    result_.reset();
    stopped_.reset();
    peer_left_.clear();
  } else if (auto* f = std::get_if<Frames>(&message)) {
    std::string why;
    if (phase_ != Phase::Playing || owner_ == start_.you) fail("the server relayed frames out of turn");
    else if (!feed_.take(*f, why)) fail("the server relayed " + why);
    else if (on_frames) on_frames(*f, false);
  } else if (auto* r = std::get_if<Result>(&message)) {
    result_ = *r;
    phase_ = Phase::Over;
  } else if (auto* st = std::get_if<Stopped>(&message)) {
    stopped_ = *st;
    phase_ = Phase::Over;
  } else if (auto* e = std::get_if<Error>(&message)) {
    if (e->code == ErrorCode::NoSuchRoom || e->code == ErrorCode::RoomFull ||
        (e->code == ErrorCode::Busy && phase_ == Phase::Lobby)) {
      join_error_ = e->text;
      if (phase_ == Phase::Waiting) {  // nobody came: the room is gone
        phase_ = Phase::Lobby;
        code_.clear();
      }
    } else {
      fail(e->text);
    }
  } else if (auto* p = std::get_if<PeerLeft>(&message)) {
    peer_left_ = p->text;
  }
}

bool Session::input(std::uint32_t frame, const InputState& local, InputState& out) {
  if (phase_ != Phase::Playing) return false;
  if (owner_ == start_.you) {
    batcher_.add(frame, local);
    out = local;
    return true;
  }
  return feed_.input(frame, out);
}

void Session::send_batches(bool handover) {
  for (const Frames& f : batcher_.flush(handover)) {
    send(f);
    if (on_frames) on_frames(f, true);
  }
}

void Session::frame_done(std::uint32_t frame, Side next_owner, std::uint64_t digest) {
  if (phase_ != Phase::Playing) return;
  const bool mine = owner_ == start_.you;
  if (mine) {
    if (next_owner != owner_) {
      send_batches(true);
      feed_.restart_after(frame);
      owner_ = next_owner;
    }
  } else {
    std::uint32_t at = 0;
    const bool handed = feed_.handed_over(at) && at == frame;
    if (handed != (next_owner != owner_)) {
      fail("the match went out of step at frame " + std::to_string(frame) + ": the devices disagree whose turn it is");
      return;
    }
    owner_ = next_owner;
  }
  if (frame > 0 && frame % start_.digest_interval == 0) {
    if (owner_ == start_.you) send_batches(false);  // the log must hold the frame first
    send(Digest{frame, digest});
  }
}

void Session::match_over(std::uint32_t frame) {
  if (phase_ != Phase::Playing || over_sent_) return;
  if (owner_ == start_.you) send_batches(false);
  send(End{frame});
  over_sent_ = true;
}

std::uint32_t Session::frames_waiting() const { return feed_.end() - feed_.next(); }

}  // namespace korv::net
