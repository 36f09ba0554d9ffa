/*
 * Logs sound calls and tracks which sounds count as playing, measured in frames. Each name in
 * `playing_` holds one end frame per start, so overlapping plays of a sound expire separately as
 * `advance_frame` moves the clock.
 */
#include "runtime/audio.h"

#include <algorithm>

#include "runtime/assets.h"

namespace korv {

void RecordingAudio::log(const char* what, const std::string& name) {
  // Half the log goes at once, so that keeping it bounded costs little per call.
  if (calls_.size() >= kLogKept) calls_.erase(calls_.begin(), calls_.begin() + kLogKept / 2);
  calls_.push_back({frame_, what, name});
}

void RecordingAudio::play(const std::string& name) {
  log("play", name);
  // A sound of 44100 samples lasts 61 frames: started at frame 100, it is dropped when the clock
  // reaches 161.
  int len = assets_ ? assets_->sound(name)->frames() : 30;
  playing_[name].push_back(frame_ + len);
}
void RecordingAudio::loop(const std::string& name) {
  log("loop", name);
  // -1 means no end: `advance_frame` passes it over, so only a stop removes it.
  playing_[name].push_back(-1);
}
void RecordingAudio::stop(const std::string& name) {
  log("stop", name);
  playing_.erase(name);
}
void RecordingAudio::stop_all() {
  log("stop_all", "");
  playing_.clear();
}
bool RecordingAudio::is_playing(const std::string& name) const {
  auto it = playing_.find(name);
  return it != playing_.end() && !it->second.empty();
}
void RecordingAudio::set_master_volume(double v) {
  v = std::clamp(v, 0.0, 1.0);
  // Compared after clamping, so 1.5 following 1.0 logs nothing; the first call is logged whatever
  // its value.
  if (volume_logged_ && v == volume_) return;
  volume_ = v;
  volume_logged_ = true;
  log("volume", std::to_string(v));
}
void RecordingAudio::advance_frame() {
  ++frame_;
  for (auto it = playing_.begin(); it != playing_.end();) {
    auto& ends = it->second;
    ends.erase(std::remove_if(ends.begin(), ends.end(), [&](long e) { return e >= 0 && e <= frame_; }), ends.end());
    it = ends.empty() ? playing_.erase(it) : std::next(it);
  }
}
// Sees only calls still in the log, so a count can drop once old entries are erased.
int RecordingAudio::count(const std::string& what, const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const Call& c) { return c.what == what && c.name == name; }));
}

}  // namespace korv
