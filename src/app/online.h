// An online duel on this device: the connection to the server, the room (made or joined
// from the menus' online screen or the command line), and the shared match, played in a
// game of its own frame by frame in lockstep with the other device.
//
// The menus' game runs until both players are in; then the match's game takes its place
// (a fresh game from the match's seed, app/online_match.h). Each frame of the match
// consumes its owner's input: this device's own when it owns the frame, else the other's
// from the session, once it has come. A frame never guesses: the match waits, and after a
// moment says "Waiting for NAME…" over the last frame shown. What is this device's alone
// (its pause panel, the notices) is drawn over the match and never enters it. When the
// match is over (or stopped, or the other player left), the menus come back on the online
// screen, which tells how it ended; a duel started from the command line ends there.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/resume.h"
#include "frontend/online_link.h"
#include "net/lockstep.h"
#include "net/session.h"
#include "net/transport.h"
#include "platform/art_release.h"
#include "platform/main_loop.h"
#include "runtime/canvas.h"
#include "runtime/game.h"
#include "runtime/input_log.h"
#include "runtime/kept_frame.h"
#include "runtime/output_file.h"
#include "runtime/settings.h"

namespace korv::app {

class RecordingWriter;

// How a duel from the command line goes (--host-room, --join).
struct DuelCommand {
  bool host = false;
  std::string code;   // to join
  double speed = 1;   // own frames at most this many times real time
  bool quit_after = false;  // the process ends with the match (the command line's duel)
};

class OnlineDuel final : public platform::Director, public OnlineLink {
 public:
  // `menus`: the game of the menus, already made (its services, its online screen).
  // `device`: the backends the device has (its canvas, audio and input: `local`, which
  // --autoplay stands in for in the match).
  OnlineDuel(Game& menus, const Backends& device, InputSource& local, std::string server, bool headless,
             const Options& options);
  ~OnlineDuel() override;

  // Starts what the command line asked: makes or joins the room at once.
  void command(const DuelCommand& c);
  // The match's log and recording, when the command line asked for them (opened).
  void write_to(OutputFile* trace, OutputFile* record) {
    trace_ = trace;
    record_ = record;
  }
  // Where the seat of a match under way is kept (app/kept_seat.h), so that a game closed in
  // the middle finds it again; none: not kept.
  void keep_seats_in(SettingsStorage* store) { seat_store_ = store; }
  // A seat kept by a game that was closed in its match: takes it back (the match is played
  // again from its first frame, unseen, then goes on). False when none is kept.
  bool rejoin_kept();
  // 0 when the duel ended as a match should (played, or the other player left), 1 if not.
  int exit_code() const { return exit_code_; }

  // --- platform::Director ---
  Game& game() override;
  int tick(int due) override;
  bool next() override;

  // --- OnlineLink ---
  State state() const override;
  const std::string& code() const override { return session_ ? session_->code() : empty_; }
  const std::string& problem() const override { return problem_; }
  std::string server() const override { return server_; }
  void create_room(const OnlineSeat& me, int rounds, int wind) override;
  void join_room(const OnlineSeat& me, const std::string& code) override;
  void cancel() override;

 private:
  class Shared;
  void connect(const OnlineSeat& me);
  void poll();
  void open_match();
  void close_match(const std::string& reason);
  // Plays match frame next_ if its input is here; false when it is not (yet).
  bool play_frame(bool seen);
  // Plays every frame whose input is here, as fast as it goes, showing none of them
  // (the other side's frames piling up, or a device catching up).
  int catch_up(int most);
  void show();
  void local_step();
  // This person's taps on what is theirs alone; true when the input must not reach the match.
  bool own_taps(const InputState& in);
  void outcome_from_session();
  void forget_kept_seat();
  void count_frames();  // the match's frame messages, counted for the figures

  Game& menus_;
  Backends device_;
  InputSource& local_;
  std::string server_;
  bool headless_;
  Options options_;
  DuelCommand command_;
  bool commanded_ = false;
  bool report_ = false;  // says how the match ended on standard output (unattended duels)

  std::unique_ptr<net::Transport> transport_;
  std::unique_ptr<net::Session> session_;
  OnlineSeat seat_;
  std::optional<std::pair<int, int>> want_room_;  // rounds, wind: to make once welcomed
  std::string want_code_;
  bool asked_ = false, code_printed_ = false;
  std::string away_told_;  // the other player away, as last told on the error stream
  SettingsStorage* seat_store_ = nullptr;
  bool seat_kept_ = false;  // this match's seat is in the store
  bool rejoined_ = false;   // the session took back a kept seat
  std::string problem_, empty_;

  // The match.
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<InputRecorder> recorder_;
  std::unique_ptr<RecordingWriter> writer_;
  NullBackend unseen_;
  std::unique_ptr<HushedAudio> audio_;  // the match's sound: silent while it is caught up
  std::unique_ptr<KeptFrame> kept_;
  std::unique_ptr<Canvas> match_canvas_;
  std::unique_ptr<Canvas> over_canvas_;
  std::unique_ptr<Game> match_;
  platform::ArtRelease art_;
  net::LogDigest digest_;
  net::Side me_ = net::Side::Left;
  std::string names_[2];  // as the match shows them
  std::uint32_t next_ = 0;
  bool ended_ = false, over_sent_ = false;
  InputState local_state_, pump_state_, pending_;
  double start_time_ = 0, waiting_since_ = 0;
  double catch_up_since_ = 0;  // when this catch-up's first frame was played
  std::clock_t catch_up_clock_ = 0;
  long caught_up_ = 0;         // frames played catching up so far
  bool waiting_ = false;
  bool paused_ = false;  // this device's own pause panel, over the match
  bool left_ = false;    // this person gave the match up
  OutputFile* trace_ = nullptr;
  OutputFile* record_ = nullptr;
  int exit_code_ = 0;
  struct Count {
    long messages = 0, bytes = 0;
    void add(std::size_t b) {
      ++messages;
      bytes += static_cast<long>(b);
    }
  };
  Count sent_, received_;  // the match's frame messages
  double ended_at_ = 0;
  bool finished_ = false;  // a command line's duel is over
};

}  // namespace korv::app
