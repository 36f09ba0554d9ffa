/*
 * Turns a recording back into a running game and compares match logs as it plays. The options are
 * rebuilt first, then input() picks what the game reads, attach() puts the session between the
 * game and its services, and finish() gives the verdict. During a replay, log lines pass through
 * digest_ into check(), which walks the recording's digests in order; checked_ and differs_ hold
 * the progress and the first mismatch. A resumed game does this only up to resume_at_, where
 * hand_back() gives it to the device, while writer_ records it again from the start.
 */
#include "app/replay.h"

#include <algorithm>

#include "app/resume.h"
#include "frontend/continue_match.h"
#include "frontend/remembered.h"

namespace korv::app {

bool replay_options(const Options& cl, const Recording& rec, Options& out, std::string& error) {
  if (!cl.recorded_args.empty() || cl.seed || !cl.record.empty()) {
    error = "--replay plays the recording's own seed and options; leave out " +
            (cl.recorded_args.empty() ? std::string(cl.seed ? "--seed" : "--record") : cl.recorded_args.front());
    return false;
  }
  std::vector<const char*> argv{"korvinelda"};
  for (const std::string& a : rec.args) argv.push_back(a.c_str());
  Options o;
  if (!parse_options(static_cast<int>(argv.size()), argv.data(), o, error)) {
    error = "the recording's options: " + error;
    return false;
  }
  // A word that parses but is not counted as a game option makes the sizes differ: three words
  // with one tool option among them give 2 against 3, and the recording is refused.
  if (o.recorded_args.size() != rec.args.size()) {
    error = "the recording's options hold more than game options";
    return false;
  }
  o.seed = rec.seed;
  o.headless = cl.headless;
  o.screenshot = cl.screenshot;
  o.trace = cl.trace;
  o.stats = cl.stats;
  o.replay = cl.replay;
  // A negative limit means the whole recording. With 500 recorded frames, -1 gives 500, 200 gives
  // 200 and 900 gives 500.
  o.frames = cl.frames < 0 ? rec.frames : std::min(cl.frames, rec.frames);
  out = std::move(o);
  return true;
}

void ReplaySession::resume_at(long at, std::function<void()> handed_back,
                              std::function<void(const std::string&)> diverged) {
  resume_at_ = at;
  handed_back_ = std::move(handed_back);
  diverged_ = std::move(diverged);
}

// Can be reached twice for one mismatch, from check() and again from hand_back(), whose
// close_before() may have called check(); given_up_ keeps the callback and the ending to one time.
void ReplaySession::give_up() {
  if (given_up_) return;
  given_up_ = true;
  message_ = "the kept match's log came out differently from frame " + std::to_string(differs_);
  if (diverged_) diverged_(message_);
  game_->end_application();
}

bool resume_options(const Recording& rec, Options& out, std::string& error) {
  Options none;
  if (!replay_options(none, rec, out, error)) return false;
  // Lifts the limit replay_options() took from the recording, which would stop the game just as
  // the player takes over.
  out.frames = -1;
  out.replay.clear();
  return true;
}

InputSource* ReplaySession::input(InputSource* device) {
  // The writer is made later, in attach(), so the callback tests for it at every frame instead of
  // capturing it here.
  auto record = [this](InputSource& inner) {
    wrapper_ = std::make_unique<InputRecorder>(inner, [this](long frame, const std::string& line) {
      if (writer_) writer_->frame(frame, line);
    });
    return wrapper_.get();
  };
  if (replaying_ && resume_at_ >= 0) {
    resume_input_ = std::make_unique<ResumeInput>(*device, replaying_->input, resume_at_, [this] { hand_back(); });
    return record(*resume_input_);
  }
  if (replaying_) {
    wrapper_ = std::make_unique<InputPlayback>(device, replaying_->input);
    return wrapper_.get();
  }
  if (!options_.record.empty() || keeper_) return record(*device);
  return device;
}

void ReplaySession::attach(Game& game, OutputFile* record) {
  // A file asked for wins over the keeper.
  ByteSink* sink = record ? static_cast<ByteSink*>(record) : keeper_;
  if (!replaying_ && !sink) return;
  game_ = &game;
  Services& s = services(game);
  bool online = replaying_ ? replaying_->online : s.online();
  connectivity_ = std::make_unique<FixedConnectivity>(online);
  s.connectivity = connectivity_.get();
  if (replaying_) {
    // The game starts as the recorded one did: the same remembered settings, the same offer.
    remember_in(game, nullptr);
    for (const auto& [key, value] : replaying_->settings) remembered(game).assign(key, value);
    match_to_continue(game).offered = replaying_->offer;
    // A replay opens no pages, shows no banner and buzzes nothing: it only watches. A
    // resumed game does neither while it catches up.
    links_ = s.links;
    haptics_ = s.haptics;
    s.links = nullptr;
    s.haptics = nullptr;
    if (resume_at_ < 0) {
      s.ads = nullptr;
      game.trace().listen([this](const std::string& l) { digest_.line(l); });
      return;
    }
    // keep_match() must have been called by now. The new recording opens with the old one's head,
    // and the replayed input and log follow, so it stands on its own.
    writer_.emplace(*keeper_);
    writer_->begin(*replaying_);
    game.trace().listen([this](const std::string& l) {
      digest_.line(l);
      writer_->log_line(l);
    });
    return;
  }
  record_ = record;
  writer_.emplace(*sink);
  Recording head;
  head.seed = options_.seed ? *options_.seed : 0;
  head.args = options_.recorded_args;
  head.online = online;
  for (const SettingKey& k : game_setting_keys()) head.settings.emplace_back(k.name, remembered(game).text(k.name));
  head.offer = match_to_continue(game).offered;
  writer_->begin(head);
  game.trace().listen([this](const std::string& l) { writer_->log_line(l); });
}

std::string ReplaySession::recording_so_far(const Game& game) const {
  return writer_ ? writer_->so_far(game.frame_count() + 1) : std::string();
}

void ReplaySession::hand_back() {
  // Every frame before this one must have logged as the recording did.
  digest_.close_before(resume_at_);
  const auto& want = replaying_->digests;
  // check() hears only of frames that logged something. A recorded digest still unmatched before
  // the hand-over therefore means that its frame stayed silent this time.
  if (differs_ < 0 && checked_ < want.size() && want[checked_].first < resume_at_) differs_ = want[checked_].first;
  if (differs_ >= 0) {
    give_up();
    return;
  }
  Services& s = services(*game_);
  s.links = links_;
  s.haptics = haptics_;
  if (handed_back_) handed_back_();
}

void ReplaySession::check(long frame, std::uint64_t digest) {
  // A resumed game is compared up to where it is handed back; it goes its own way from there.
  if (differs_ >= 0 || (resume_at_ >= 0 && frame >= resume_at_)) return;
  const auto& want = replaying_->digests;
  if (checked_ < want.size() && want[checked_] == std::make_pair(frame, digest)) {
    ++checked_;
    return;
  }
  // The earlier frame is where the logs part. If the recording expects frame 40, a digest from 37
  // is an extra one and gives 37; one from 52 means 40 was missed and gives 40.
  differs_ = checked_ < want.size() ? std::min(frame, want[checked_].first) : frame;
  if (resume_at_ >= 0) give_up();
}

int ReplaySession::finish(Game& game) {
  const long played = game.frame_count();
  // Comes before the writer's turn, so a resumed game that went wrong gets no end line.
  if (diverged()) {
    message_.clear();  // said, and set aside, as it happened
    return 1;
  }
  if (writer_) {
    if (writer_->finish(played)) return 0;
    message_ = record_ ? record_->error() : "";
    return 1;
  }
  if (!replaying_) return 0;
  const Recording& rec = *replaying_;
  // The frames played are checked, and at the recording's end what its last frame logged
  // while drawn as well; a replay may stop early.
  const bool at_end = rec.complete && played == rec.frames;
  if (at_end) digest_.finish();
  else digest_.close_before(played);
  const auto& want = rec.digests;
  if (differs_ < 0 && checked_ < want.size() && (want[checked_].first < played || at_end))
    differs_ = want[checked_].first;
  // A game that ends before the recording's did went another way.
  if (differs_ < 0 && game.finished() && played < options_.frames) differs_ = played;
  if (differs_ >= 0) {
    message_ = "the replay's match log differs from the recording's from frame " + std::to_string(differs_);
    return 1;
  }
  if (!rec.complete && played >= rec.frames) {
    message_ = "'" + options_.replay + "' " + rec.cut + "; " +
               (rec.frames ? "the " + std::to_string(rec.frames) + " frames it holds replay the same"
                           : std::string("it holds no frame to replay"));
    return 3;
  }
  return 0;
}

}  // namespace korv::app
