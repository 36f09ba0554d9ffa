// The game's own software rasterizer: the Canvas's triangles drawn straight into a 32-bit
// picture, sampling the game's images where they lie (no copies of them are made).
//
// Triangles cover the pixels whose centres lie inside them; two triangles sharing an edge
// never both cover a pixel on it, so the two halves of a see-through quad meet without a
// seam. Colours are interpolated across a triangle and multiply the texture, which is
// sampled at the nearest texel, or between texels where it is magnified on both axes.
// Upright quads of one colour or of a gradient along one side, the bulk of every frame
// (sprites, layers, glyphs, panels), take quicker paths with the same result.
//
// Blends work on straight alpha, as the GPU renderers' do:
//   Normal    dst = src * a + dst * (1 - a)     (the picture's alpha: a + dstA * (1 - a))
//   Add       dst = src * a + dst
//   Brighten  dst = src * a + dst * (1 - src)
//   Multiply  dst = src * dst
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/canvas.h"

namespace korv::platform {

class Raster {
 public:
  // The picture: w x h pixels of 4 bytes, `pitch` pixels from one row to the next.
  // `bgra`: the bytes run B, G, R, A (the usual 32-bit screen); otherwise R, G, B, A as in
  // an Image.
  Raster(std::uint32_t* pixels, int w, int h, int pitch, bool bgra);

  // Only pixels inside the clip rectangle are written (the whole picture by default).
  void clip(int x, int y, int w, int h);
  void unclip() { clip(0, 0, w_, h_); }
  // Fills the clip rectangle, opaque.
  void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend);

 private:
  struct Tex {
    const std::uint32_t* px = nullptr;
    int w = 0, h = 0;
  };
  bool upright_quad(const Vertex* q, const Tex* t, Blend blend);
  void triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Tex* t, Blend blend);
  // Picture pixel for an R, G, B, A colour, and back.
  std::uint32_t pack(std::uint32_t rgba) const;

  std::uint32_t* px_;
  int w_, h_, pitch_;
  bool bgra_;
  int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;  // clip, [x0, x1) x [y0, y1)
  std::vector<int> cols_;                      // texel column of each pixel of a scaled row
  std::vector<std::uint32_t> row_colours_;     // a gradient across, pixel by pixel
};

}  // namespace korv::platform
