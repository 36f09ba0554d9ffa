// A frame kept to be shown again: a backend between a game's canvas and the real one that
// keeps the last frame drawn and shows it only when asked, with whatever the device draws
// over it. A match shared with another device may have to wait for the other's input, and
// then no frame is drawn (a drawing pass takes part in the rules): the last one is shown
// again, with the device's own notices over it.
#pragma once
#include <functional>
#include <vector>

#include "runtime/canvas.h"

namespace korv {

class KeptFrame final : public RenderBackend {
 public:
  explicit KeptFrame(RenderBackend& shown) : shown_(shown), over_(*this) {}

  // The game's frames: kept, not shown.
  void begin_frame() override;
  void clear(Color c) override;
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override;
  void end_frame() override {}

  // Shows the last frame drawn, then `over` draws through a canvas of its own on top
  // (a canvas over over_layer()). The images the kept frame draws must still be alive:
  // the game has not gone on since.
  void show(const std::function<void()>& over);
  // Where the device's own canvas draws during show().
  RenderBackend& over_layer() { return over_; }
  bool has_frame() const { return has_frame_; }
  // The game went on without drawing here: the frame kept may point at images gone since,
  // and is not shown again.
  void forget() {
    calls_.clear();
    vertices_.clear();
    has_frame_ = false;
  }

 private:
  struct Over final : public RenderBackend {
    explicit Over(KeptFrame& k) : kept(k) {}
    void clear(Color c) override { kept.shown_.clear(c); }
    void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override {
      kept.shown_.triangles(v, count, texture, blend);
    }
    KeptFrame& kept;
  };
  struct Call {
    bool is_clear = false;
    Color colour;
    const Image* texture = nullptr;
    Blend blend = Blend::Normal;
    std::size_t first = 0, count = 0;
  };
  RenderBackend& shown_;
  Over over_;
  std::vector<Call> calls_;
  std::vector<Vertex> vertices_;
  bool has_frame_ = false;
};

}  // namespace korv
