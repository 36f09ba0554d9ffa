/*
 * Records a frame's draw calls and copies of their vertices, then replays them in order to the
 * real backend at each show().
 */
#include "runtime/kept_frame.h"

namespace korv {

void KeptFrame::begin_frame() {
  calls_.clear();
  vertices_.clear();
  has_frame_ = true;
}

void KeptFrame::clear(Color c) {
  Call call;
  call.is_clear = true;
  call.colour = c;
  calls_.push_back(call);
}

void KeptFrame::triangles(const Vertex* v, int count, const Image* texture, Blend blend) {
  if (count <= 0) return;
  Call call;
  call.texture = texture;
  call.blend = blend;
  // An offset, not a pointer: later inserts can reallocate vertices_.
  call.first = vertices_.size();
  call.count = static_cast<std::size_t>(count);
  vertices_.insert(vertices_.end(), v, v + count);
  calls_.push_back(call);
}

void KeptFrame::show(const std::function<void()>& over) {
  shown_.begin_frame();
  for (const Call& c : calls_) {
    if (c.is_clear) shown_.clear(c.colour);
    else shown_.triangles(vertices_.data() + c.first, static_cast<int>(c.count), c.texture, c.blend);
  }
  // Drawn after the replay and before end_frame, so it lands on top.
  if (over) over();
  shown_.end_frame();
}

}  // namespace korv
