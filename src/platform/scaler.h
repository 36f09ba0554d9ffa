// The 800 x 480 picture scaled into the letterbox of a bigger window, a part at a time.
// A whole factor (a 1600 x 960 window) repeats each pixel as a square of pixels, so the
// picture stays as sharp as it is; any other factor samples between pixels. Each pixel of
// the window is worked out from the whole picture, so scaling only the parts that changed
// gives the very pixels a scaling of the whole would.
#pragma once
#include <cstdint>
#include <vector>

namespace korv::platform {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

class Scaler {
 public:
  struct Picture {
    const std::uint32_t* px = nullptr;
    int w = 0, h = 0, pitch = 0;  // pitch in pixels
  };
  struct Target {
    std::uint32_t* px = nullptr;
    int w = 0, h = 0, pitch = 0;
  };
  // Scales what of `part` (in the picture) shows into `into`, the letterbox in the target,
  // and gives the target's pixels it wrote (empty when none).
  Box scale(const Picture& from, const Target& to, const Box& into, const Box& part);

 private:
  void columns(const Picture& from, const Box& into);
  // A picture row sampled across the letterbox's columns [x0, x1).
  void sample_row(const std::uint32_t* row, int x0, int x1, std::uint32_t* out) const;

  // Per column of the letterbox: the picture's column to the left of its centre and the
  // weight (0..256) of the one right of it.
  std::vector<int> col_;
  std::vector<int> weight_;
  int for_w_ = 0, for_into_w_ = 0;
  std::vector<std::uint32_t> above_, below_;
};

}  // namespace korv::platform
