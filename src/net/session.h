// One device's online session: the connection's hello, making or joining a room, and the
// lockstep of the match that follows, over any Transport. The game polls it once per frame
// and asks it, frame by frame, for the input the shared match consumes.
//
// While Playing, for each match frame F in order (F is next_frame()):
//   1. input(F, local, out): the input frame F consumes. When this device owns F it is the
//      device's own (`local`), queued for the other; otherwise the other device's, once it
//      has arrived: false means "not yet", and the game waits (and after a moment shows
//      "Waiting for NAME...").
//   2. the match plays frame F (its log lines go into a LogDigest the game keeps);
//   3. frame_done(F, owner, digest): `owner` is the side the match state says owns F + 1;
//      `digest` is the log digest through F. A change of owner is a handover after F.
//   4. when the match is over after F: match_over(F).
//
// A lost connection does not end the match. The session reconnects by itself (with a
// growing pause between tries, for up to kReconnectSeconds) and takes its seat back; the
// match stays Playing meanwhile, the device goes on playing the frames it owns, and the
// other device is told this one is away. A device whose game was closed keeps seat() (and
// the server's address) on disk and calls rejoin() in a new session: it is handed the
// match's setup and every frame the server holds, which the game plays headless, without
// drawing, while catching_up().
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "net/lockstep.h"
#include "net/protocol.h"
#include "net/transport.h"

namespace korv::net {

class Session {
 public:
  enum class Phase {
    Connecting,  // until the server's Welcome (or, rejoining, until the seat is back)
    Lobby,       // welcomed: create or join a room
    Waiting,     // a room is made (code()); waiting for the other player
    Playing,     // start() holds the match's seed and setup
    Over,        // the server's Result is in (result()), or the match was stopped (stopped())
    Failed,      // the connection is gone for good: error() says why
  };
  // How long a session tries to get a lost connection back before it gives up (a little
  // longer than the server keeps a seat for an absent player).
  static constexpr double kReconnectSeconds = 330;

  Session(Transport& transport, std::string name);
  void connect(const std::string& url);
  // A new session for a seat this device played before its game was closed: connects and
  // takes the seat back. The session then goes on as if it had never left: Waiting (the
  // room still waits), Playing from frame 0 (catching up), Over (the match ended
  // meanwhile: result() or stopped()), or Failed (the server no longer knows the match).
  void rejoin(const std::string& url, const Seat& seat);
  // From the Lobby, or after a match is Over (the connection is back in the lobby).
  void create_room(int rounds, int wind, int colour);
  void join_room(const std::string& code, int colour);
  void leave();  // gives up the match (the other player wins it) or leaves the room

  // Reads what has arrived and sends what is due; `now` is a steady clock in seconds.
  void poll(double now);

  Phase phase() const { return phase_; }
  const std::string& error() const { return error_; }
  const std::string& code() const { return code_; }
  const Start& start() const { return start_; }
  const std::optional<Result>& result() const { return result_; }
  const std::optional<Stopped>& stopped() const { return stopped_; }
  // A join or a room that failed without closing the connection (wrong code, room playing,
  // nobody joined in time, the server full): why.
  const std::string& join_error() const { return join_error_; }
  // The other player left or did not come back (the server's words); the Result follows.
  const std::string& peer_left() const { return peer_left_; }

  // The seat this device plays (match 0 until a room is made or joined). It is a
  // credential: keep it where only this device reads it, never show or log it.
  const Seat& seat() const { return seat_; }
  // The connection is lost and the session is getting it back.
  bool reconnecting() const { return link_ != Link::Live && seated(); }
  // The other player is away (their connection lost): their name, "" while they are here;
  // and how many seconds the match still waits for them.
  const std::string& peer_away() const { return away_name_; }
  double peer_wait(double now) const { return away_name_.empty() || now > away_until_ ? 0 : away_until_ - now; }

  // --- the match (Playing) ---
  Side owner() const { return owner_; }
  std::uint32_t next_frame() const { return next_; }
  bool input(std::uint32_t frame, const InputState& local, InputState& out);
  void frame_done(std::uint32_t frame, Side next_owner, std::uint64_t digest);
  void match_over(std::uint32_t frame);
  // Frames of the other side that have arrived and not been played yet.
  std::uint32_t frames_waiting() const;
  // After a rejoin, until the game has played every frame the server held then: the game
  // plays them headless, as fast as it can, and draws again once this is false.
  bool catching_up() const { return phase_ == Phase::Playing && next_ < catch_up_to_; }
  // While catching up: the frames that have arrived and can be played at once (0 while the
  // rest is on its way, and once caught up).
  std::uint32_t catch_up_frames() const;

  // Owned frames are sent in batches of this many (a handover, a digest or the match's end
  // sends at once); 3 is 20 messages a second at 60 frames a second.
  void set_batch_frames(std::uint32_t n) { batch_frames_ = n ? n : 1; }
  // Sees every batch of frames this device sends (`sent`) or receives; for figures.
  std::function<void(const Frames& batch, bool sent)> on_frames;

 private:
  enum class Link {
    Connecting,  // the transport connects; the Hello goes once it is open
    Rejoining,   // the Rejoin went; waiting for the seat
    Live,        // welcomed and (in a match) seated
    Down,        // lost: the next try at retry_at_
  };
  bool seated() const { return seat_.match != 0 && (phase_ == Phase::Waiting || phase_ == Phase::Playing || rejoining_); }
  void send(const ClientMessage& m);
  void handle(ServerMessage& m);
  void fail(const std::string& why);
  void lost(const std::string& why);
  void reconnect();
  void resume(const Resume& r);
  void begin_match(const Start& s);
  void flush(bool handover);
  void send_digests();

  Transport& transport_;
  std::string name_, url_;
  Phase phase_ = Phase::Connecting;
  Link link_ = Link::Connecting;
  bool hello_sent_ = false;
  std::string error_, code_, join_error_, peer_left_;
  Start start_;
  std::optional<Result> result_;
  std::optional<Stopped> stopped_;
  double now_ = 0, last_sent_ = 0;
  std::uint32_t ping_token_ = 0;

  // The seat, and getting it back.
  Seat seat_;
  bool rejoining_ = false;  // rejoin() asked for it and the server has not answered yet
  std::uint64_t device_ = 0;
  std::uint32_t attempt_ = 0;
  double down_since_ = 0, retry_at_ = 0;
  int retries_ = 0;
  std::uint64_t jitter_ = 0;
  std::optional<ErrorCode> last_error_;  // the last Error the server sent on this connection
  std::string away_name_;
  double away_until_ = 0;

  // The match: its whole input as far as this device knows it, own frames not sent yet,
  // the digests of the frames played, the end.
  Side owner_ = Side::Left;
  InputLog log_;
  FrameBatcher out_;
  std::uint32_t next_ = 0, catch_up_to_ = 0;
  std::map<std::uint32_t, std::uint64_t> digests_;
  std::uint32_t digest_sent_ = 0;
  std::optional<std::uint32_t> over_frame_;
  bool leave_pending_ = false;
  std::uint32_t batch_frames_ = 3;
};

const char* phase_name(Session::Phase p);

// A seat as one line of text, for the game to keep in a file beside the server's address:
// the match's number and the secret, in hexadecimal. parse_seat takes nothing else.
std::string seat_text(const Seat& seat);
bool parse_seat(std::string_view text, Seat& out);

}  // namespace korv::net
