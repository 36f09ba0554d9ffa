// One device's online session: the connection's hello, making or joining a room, and the
// lockstep of the match that follows, over any Transport. The game polls it once per frame
// and asks it, frame by frame, for the input the shared match consumes.
//
// While Playing, for each match frame F in order:
//   1. input(F, local, out): the input frame F consumes. When this device owns F it is the
//      device's own (`local`), queued for the other; otherwise the other device's, once it
//      has arrived: false means "not yet", and the game waits (and after a moment shows
//      "Waiting for NAME...").
//   2. the match plays frame F (its log lines go into a LogDigest the game keeps);
//   3. frame_done(F, owner, digest): `owner` is the side the match state says owns F + 1;
//      `digest` is the log digest through F. A change of owner is a handover after F.
//   4. when the match is over after F: match_over(F).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/lockstep.h"
#include "net/protocol.h"
#include "net/transport.h"

namespace korv::net {

class Session {
 public:
  enum class Phase {
    Connecting,  // until the server's Welcome
    Lobby,       // welcomed: create or join a room
    Waiting,     // a room is made (code()); waiting for the other player
    Playing,     // start() holds the match's seed and setup
    Over,        // the server's Result is in (result()), or the match was stopped (stopped())
    Failed,      // the connection is gone: error() says why
  };

  Session(Transport& transport, std::string name);
  void connect(const std::string& url);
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
  // The other player left or was lost (the server's words); the Result follows.
  const std::string& peer_left() const { return peer_left_; }

  // --- the match (Playing) ---
  Side owner() const { return owner_; }
  bool input(std::uint32_t frame, const InputState& local, InputState& out);
  void frame_done(std::uint32_t frame, Side next_owner, std::uint64_t digest);
  void match_over(std::uint32_t frame);
  // Frames of the other side that have arrived and not been played yet.
  std::uint32_t frames_waiting() const;

  // Owned frames are sent in batches of this many (a handover, a digest or the match's end
  // sends at once); 3 is 20 messages a second at 60 frames a second.
  void set_batch_frames(std::uint32_t n) { batch_frames_ = n ? n : 1; }
  // Sees every batch of frames this device sends (`sent`) or receives; for figures.
  std::function<void(const Frames& batch, bool sent)> on_frames;

 private:
  void send(const ClientMessage& m);
  void handle(ServerMessage& m);
  void fail(const std::string& why);
  void send_batches(bool handover);

  Transport& transport_;
  std::string name_;
  Phase phase_ = Phase::Connecting;
  bool hello_sent_ = false;
  std::string error_, code_, join_error_, peer_left_;
  Start start_;
  std::optional<Result> result_;
  std::optional<Stopped> stopped_;
  double now_ = 0, last_sent_ = 0;
  std::uint32_t ping_token_ = 0;

  Side owner_ = Side::Left;
  FrameBatcher batcher_;
  FrameFeed feed_;
  std::uint32_t batch_frames_ = 3;
  bool over_sent_ = false;
};

const char* phase_name(Session::Phase p);

}  // namespace korv::net
