// The recording file: the seed, the game's options, whether the device was online, every
// frame's input and a digest of each frame's match log; read strictly, and written as the
// game goes, so that a game killed in the middle leaves a file that replays as far as it got.
//
// The file is text, one line each:
//   korvinelda-recording 2
//   rules 2                   the rules' version it was played under (runtime/rules_version.h)
//   seed 42
//   arg --autoplay            one line per recorded command-line word
//   online 0
//   setting rounds 5          the remembered settings the game started with, one a line
//   continue 1                the main menu offered to continue an interrupted match
// then, frame by frame:
//   <frame> <input>           a frame whose input changed (see runtime/input_log.h)
//   t <frame> <digest>        the digest of that frame's match-log lines, 16 hex digits
//   upto <frames>             the first <frames> frames are all written above: their input
//                             and their digests (a mark, at most kMaxFramesBetweenMarks apart)
//   end <frames>              the game stopped after <frames> frames; nothing follows
// A file without its end (the game was killed, the machine went off) holds the frames up to
// its last mark; anything after the mark, or a last line without its newline, was cut short.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/input_log.h"
#include "runtime/output_file.h"

namespace korv::app {

// The writer marks at least this often; a file whose marks are further apart is not a
// recording this game made, and an end further past the last mark than this is not believed.
inline constexpr long kMaxFramesBetweenMarks = 600;

struct Recording {
  int rules = 0;
  std::uint64_t seed = 0;
  std::vector<std::string> args;
  bool online = false;
  std::vector<std::pair<std::string, std::string>> settings;  // (key, value as written)
  bool offer = false;    // the main menu offered "Continue match"
  std::vector<InputFrame> input;                        // frames before `frames`
  std::vector<std::pair<long, std::uint64_t>> digests;  // frames with log lines, in order
  long frames = 0;       // frames it holds in full: its end's, or its last mark's when cut
  bool complete = false;  // it ends with its end line
  std::string cut;        // when not complete, why: "has no end line", "is cut short at line 9"
};

// Reads a recording. A bad one (not a recording, another rules version, a line that is no
// line of a recording, frames out of order) answers false, `error` saying "file:line: why";
// a recording cut short is read as far as it holds (complete false).
bool load_recording(const std::string& path, Recording& out, std::string& error);
// The same from a stream; `path` names it in messages.
bool read_recording(std::istream& in, const std::string& path, Recording& out, std::string& error);

// Per-frame digests of the match log, as a recording keeps them: the lines of one frame
// make one digest, handed on once that frame's lines are over. The "match_start" line is
// not digested: what it says comes from the recording's options and input.
class TraceDigest {
 public:
  using Done = std::function<void(long frame, std::uint64_t digest)>;
  explicit TraceDigest(Done done) : done_(std::move(done)) {}
  void line(const std::string& l);
  void close_before(long frame);  // frames before `frame` log nothing more
  void finish();                  // nothing more is logged
  // The frame whose lines are coming, and its digest so far; false when none is.
  bool pending(long& frame, std::uint64_t& digest) const;

 private:
  Done done_;
  long frame_ = -1;
  std::uint64_t hash_ = 0;
  bool open_ = false;
};

// Writes a recording into `file` (opened by the caller) as the game goes: every frame's
// input and log go into a piece that is written out, with a mark, when a frame starts after
// one that logged something (a shot, a turn, a screen...) or 180 frames after the last mark,
// and made to survive a power cut every ten seconds of the clock and at the end.
class RecordingWriter {
 public:
  explicit RecordingWriter(ByteSink& file) : file_(file), digest_([this](long f, std::uint64_t h) { digest(f, h); }) {}

  // The head, from what a recording holds of it (the input and log that follow aside).
  void begin(const Recording& head);
  void frame(long frame, const std::string& input_line);  // as frame `frame` starts
  void log_line(const std::string& line);                  // the match log, as it comes
  // The game stopped after `frames` frames: the end, written and synced. False on any
  // write error (a file's error() says which).
  bool finish(long frames);
  // The recording as finish(frames) would leave it now, without writing anything.
  std::string so_far(long frames) const;

  bool failed() const { return file_.failed(); }

 private:
  void digest(long frame, std::uint64_t h);
  void mark(long frames);
  void commit();

  ByteSink& file_;
  TraceDigest digest_;
  std::string piece_;  // written since the last mark
  long marked_ = 0;    // frames covered by the last mark
  bool logged_ = false;  // a log line came since the last mark
  std::chrono::steady_clock::time_point synced_ = std::chrono::steady_clock::now();
};

}  // namespace korv::app
