// What the frame loop did, second by second, for --stats: how many 60 Hz steps ran, how
// many of them reached the screen (drawn, or the same picture as the one shown), how many
// were drawn where no one saw them because the loop was late, and the update and drawing
// time of a step (median and worst). A line a second on the standard error, or the
// browser's console.
#pragma once
#include <chrono>
#include <vector>

namespace korv::platform {

class FrameStats {
 public:
  explicit FrameStats(bool on) : on_(on) {}
  bool on() const { return on_; }
  void update_started();
  void update_done();
  void draw_started();
  // `seen`: the drawing reached the window (false for a step caught up unseen).
  void draw_done(bool seen);
  // Prints the last second when a second has passed.
  void tick();

 private:
  using Clock = std::chrono::steady_clock;
  bool on_;
  Clock::time_point second_start_{}, mark_{};
  long steps_ = 0, shown_ = 0, late_ = 0;
  std::vector<double> update_ms_, draw_ms_;
};

}  // namespace korv::platform
