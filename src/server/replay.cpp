/*
 * Turns a stored job into a recording, runs it through a fresh game and gathers the outcome from
 * the lines the game logs. The job's batches are flattened into input frames, which a playback
 * feeds to the game in place of a device. A listener on the trace digests each line and picks out
 * round and match ends, while the frame loop compares that digest with the agreed one.
 */
#include "server/replay.h"

#include <cstdlib>

#include "app/options.h"
#include "app/replay.h"
#include "app/online_match.h"
#include "net/lockstep.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"

namespace korv::server {

namespace {

// The number after "key": in a match-log line, or `otherwise`.
long number_in(const std::string& line, std::string_view key, long otherwise) {
  // The closing quote and colon are part of the search, so "money" does not match "money2".
  const std::string k = "\"" + std::string(key) + "\":";
  const auto at = line.find(k);
  return at == std::string::npos ? otherwise : std::strtol(line.c_str() + at + k.size(), nullptr, 10);
}

bool is_event(const std::string& line, std::string_view ev) {
  return line.find("\"ev\":\"" + std::string(ev) + "\"") != std::string::npos;
}

}  // namespace

std::vector<InputFrame> input_frames(const std::vector<net::Frames>& batches) {
  std::vector<InputFrame> out;
  // A batch starting at frame 120 with a change at offset 3 gives frame 123. Nothing is sorted, so
  // batches must come in order.
  for (const net::Frames& b : batches)
    for (const net::InputChange& c : b.changes) out.push_back({static_cast<long>(b.first) + c.offset, c.state});
  return out;
}

void warm_up_replays() {
  // The fonts, sounds and battle art every replay uses, made before the first one asks.
  const Assets& assets = platform::shared_assets();
  while (assets.make_ahead()) {
  }
}

ReplayOutcome replay_match(const ReplayJob& job) {
  ReplayOutcome r;
  app::Recording rec;
  rec.seed = job.seed;
  rec.args = match_args(job.setup);
  rec.input = input_frames(job.batches);
  rec.frames = static_cast<long>(job.last_frame) + 1;
  app::Options command_line, o;
  command_line.headless = true;
  if (!app::replay_options(command_line, rec, o, r.error)) return r;
  if (o.autoplay) {
    r.error = "an online match plays without autoplay";
    return r;
  }
  const Assets& assets = platform::shared_assets();
  NullBackend null;
  Canvas canvas(null);
  RecordingAudio audio(&assets);
  InputPlayback playback(nullptr, std::move(rec.input));
  Game game(Backends{&assets, &canvas, &audio, &playback}, rec.seed);
  app::prepare_online_match(game, o);
  net::LogDigest digest;
  game.trace().listen([&](const std::string& line) {
    digest.line(line);
    // The digest above still takes lines after the match end, but the result stays as it was.
    if (r.match_ended) return;
    if (is_event(line, "round_end")) {
      ++r.rounds;
      // Any other value counts the round for neither side: wins 1, 0, 1 give three rounds, two of
      // them left's.
      const long w = number_in(line, "win", 0);
      if (w == 1) ++r.left_rounds;
      if (w == 2) ++r.right_rounds;
    } else if (is_event(line, "match_end")) {
      r.match_ended = true;
      r.left_money = number_in(line, "money", 0);
      r.right_money = number_in(line, "money2", 0);
    }
  });
  game.start(o.screen);
  for (std::uint32_t f = 0; f <= job.last_frame && !game.finished(); ++f) {
    game.frame();
    game.draw();
    ++r.frames;
    if (audio.calls().size() > 4096) audio.clear_log();  // the sound log is for tests
    // Compared after the frame's drawing pass; if the game finishes earlier, digest_checked stays
    // false.
    if (job.agreed.first != 0 && f == job.agreed.first) {
      r.digest_checked = true;
      r.digest_agrees = digest.value() == job.agreed.second;
    }
  }
  return r;
}

}  // namespace korv::server
