/*
 * Times the updates and drawings of the frame loop and prints a summary about once a second. Both
 * kinds of timing share one mark, set by the started call and measured by the done call, so an
 * update and a drawing must not overlap. When switched off, the calls change and print nothing.
 */
#include "platform/frame_stats.h"

#include <algorithm>
#include <cstdio>

namespace korv::platform {

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Median and worst of v, which it sorts.
void spread(std::vector<double>& v, double& median, double& worst) {
  median = worst = 0;
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
  median = v[v.size() / 2];
  worst = v.back();
}

}  // namespace

void FrameStats::update_started() {
  if (!on_) return;
  // The first update opens the first period; until then tick has no start to measure from.
  if (second_start_ == Clock::time_point{}) second_start_ = Clock::now();
  mark_ = Clock::now();
}

void FrameStats::update_done() {
  if (!on_) return;
  update_ms_.push_back(ms_since(mark_));
  ++steps_;
}

void FrameStats::draw_started() {
  if (on_) mark_ = Clock::now();
}

void FrameStats::draw_done(bool seen) {
  if (!on_) return;
  draw_ms_.push_back(ms_since(mark_));
  ++(seen ? shown_ : late_);
}

void FrameStats::tick() {
  if (!on_ || second_start_ == Clock::time_point{}) return;
  const double elapsed = ms_since(second_start_);
  if (elapsed < 1000) return;
  double um = 0, uw = 0, dm = 0, dw = 0;
  spread(update_ms_, um, uw);
  spread(draw_ms_, dm, dw);
  std::fprintf(stderr,
               "stats: %.2f s: %ld steps, %ld shown, %ld late; update %.3f ms median, %.3f worst; draw %.3f ms "
               "median, %.3f worst\n",
               elapsed / 1000, steps_, shown_, late_, um, uw, dm, dw);
  second_start_ = Clock::now();
  steps_ = shown_ = late_ = 0;
  update_ms_.clear();
  draw_ms_.clear();
}

}  // namespace korv::platform
