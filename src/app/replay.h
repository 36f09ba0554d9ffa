// Recorded games: `--record FILE` writes the game down as it goes (app/recording.h has the
// file); `--replay FILE` plays the game again from it, in the window or headless, and checks
// frame for frame that the match log comes out the same.
//
// The input recorded is the device's (touches, keys, typing), taken below autoplay: a
// recorded autoplay match replays by running autoplay again on the same seed and options.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/recording.h"
#include "runtime/game.h"
#include "runtime/input_log.h"
#include "runtime/output_file.h"
#include "runtime/services.h"

namespace korv::app {

// The options a replay runs with: the recording's seed and game options, the tool options
// (headless, frames, screenshot, trace) of this command line. A recording cut short plays
// the frames it holds.
bool replay_options(const Options& command_line, const Recording& rec, Options& out, std::string& error);
// The options a kept match continues with: its seed and game options, in the window, to
// play on for as long as the player likes.
bool resume_options(const Recording& rec, Options& out, std::string& error);

// Connectivity fixed for a whole game, so a recording and its replay see the same answer.
class FixedConnectivity final : public Connectivity {
 public:
  explicit FixedConnectivity(bool online) : online_(online) {}
  bool online() const override { return online_; }

 private:
  bool online_;
};

// The record or replay side of one run; does nothing when the run does neither.
class ReplaySession {
 public:
  // `o` are the options the game runs with (for a replay, replay_options' answer).
  ReplaySession(const Options& o, const Recording* replaying) : options_(o), replaying_(replaying) {}

  // Records into the match kept for the player (app/resume.h) when no file is asked for.
  void keep_match(ByteSink* keeper) { keeper_ = keeper; }
  // Plays the recording replayed up to frame `at`, checking its log as it goes, then hands
  // the game to the device, and records the whole game again, from its first frame, into the
  // keeper. `handed_back` is called as the player takes over; `diverged`, with the reason,
  // when the log comes out differently before that, and the game then ends. Before input().
  void resume_at(long at, std::function<void()> handed_back, std::function<void(const std::string&)> diverged);
  // A resumed game whose log came out other than its recording's before it was handed back.
  bool diverged() const { return resume_at_ >= 0 && differs_ >= 0; }

  // The input the game should read, in place of the device's.
  InputSource* input(InputSource* device);
  // After the game is made and its services installed: takes over connectivity and listens
  // to the match log. When recording, `record` is the file, opened and started: the head of
  // the recording goes into it at once.
  void attach(Game& game, OutputFile* record);
  // A recording could not be written (the file says why).
  bool failed() const { return writer_ && writer_->failed(); }
  // After the loop: writes the end of a recording, or checks a replay. Answers the exit code:
  // 0 when all is well; 1 when a replay came out different or a recording could not be
  // written; 3 when a recording cut short replayed the same as far as it holds. message()
  // says what happened, unless all is well.
  int finish(Game& game);
  const std::string& message() const { return message_; }

  // While recording: the whole recording of the game so far, ending after the frame in
  // progress (its input is in, what it logs after this call is not), so that it replays to
  // here. The pause menu's save takes it, where nothing else moves. Empty when not recording.
  std::string recording_so_far(const Game& game) const;

 private:
  void check(long frame, std::uint64_t digest);
  void hand_back();

  const Options& options_;
  const Recording* replaying_;
  OutputFile* record_ = nullptr;
  ByteSink* keeper_ = nullptr;
  Game* game_ = nullptr;
  long resume_at_ = -1;
  std::function<void()> handed_back_;
  std::function<void(const std::string&)> diverged_;
  void give_up();  // a resumed game's log came out differently: it ends
  std::unique_ptr<InputSource> resume_input_;
  LinkOpener* links_ = nullptr;  // a resumed game's, kept away from it while it catches up
  Haptics* haptics_ = nullptr;
  std::string message_;
  std::unique_ptr<InputSource> wrapper_;
  std::unique_ptr<FixedConnectivity> connectivity_;
  std::optional<RecordingWriter> writer_;
  // A replay's own digests, checked against the recording's as they come.
  TraceDigest digest_{[this](long f, std::uint64_t h) { check(f, h); }};
  std::size_t checked_ = 0;  // the recording's digests matched so far
  long differs_ = -1;        // the first frame whose log differs
  bool given_up_ = false;
};

}  // namespace korv::app
