#include "app/replay.h"

#include <algorithm>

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
  if (o.recorded_args.size() != rec.args.size()) {
    error = "the recording's options hold more than game options";
    return false;
  }
  o.seed = rec.seed;
  o.headless = cl.headless;
  o.screenshot = cl.screenshot;
  o.trace = cl.trace;
  o.replay = cl.replay;
  o.frames = cl.frames < 0 ? rec.frames : std::min(cl.frames, rec.frames);
  out = std::move(o);
  return true;
}

InputSource* ReplaySession::input(InputSource* device) {
  if (replaying_) {
    wrapper_ = std::make_unique<InputPlayback>(device, replaying_->input);
    return wrapper_.get();
  }
  if (!options_.record.empty()) {
    wrapper_ = std::make_unique<InputRecorder>(*device, [this](long frame, const std::string& line) {
      if (writer_) writer_->frame(frame, line);
    });
    return wrapper_.get();
  }
  return device;
}

void ReplaySession::attach(Game& game, OutputFile* record) {
  if (!replaying_ && !record) return;
  Services& s = services(game);
  bool online = replaying_ ? replaying_->online : s.online();
  connectivity_ = std::make_unique<FixedConnectivity>(online);
  s.connectivity = connectivity_.get();
  if (replaying_) {
    // A replay opens no pages, shows no banner and buzzes nothing: it only watches.
    s.links = nullptr;
    s.ads = nullptr;
    s.haptics = nullptr;
    // The remembered settings preset the setup: a replay starts from the same ones.
    remember_in(game, nullptr);
    for (const auto& [key, value] : replaying_->settings) remembered(game).assign(key, value);
    game.trace().listen([this](const std::string& l) { digest_.line(l); });
    return;
  }
  record_ = record;
  writer_.emplace(*record);
  std::vector<std::pair<std::string, std::string>> settings;
  for (const SettingKey& k : game_setting_keys()) settings.emplace_back(k.name, remembered(game).text(k.name));
  writer_->begin(options_.seed ? *options_.seed : 0, options_.recorded_args, online, settings);
  game.trace().listen([this](const std::string& l) { writer_->log_line(l); });
}

std::string ReplaySession::recording_so_far(const Game& game) const {
  return writer_ ? writer_->so_far(game.frame_count() + 1) : std::string();
}

void ReplaySession::check(long frame, std::uint64_t digest) {
  if (differs_ >= 0) return;
  const auto& want = replaying_->digests;
  if (checked_ < want.size() && want[checked_] == std::make_pair(frame, digest)) {
    ++checked_;
    return;
  }
  differs_ = checked_ < want.size() ? std::min(frame, want[checked_].first) : frame;
}

int ReplaySession::finish(Game& game) {
  const long played = game.frame_count();
  if (writer_) {
    if (writer_->finish(played)) return 0;
    message_ = record_->error();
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
