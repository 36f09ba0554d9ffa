// In the browser the window's picture is shown on the page's own 2D canvas (#picture, 800 x
// 480, scaled to the page by the browser): only the parts of it that changed are put there,
// so a still screen costs the page nothing. SDL's canvas above it takes the touches and
// draws nothing.
#pragma once
#ifdef __EMSCRIPTEN__
#include <cstdint>

namespace korv::platform {

struct PictureRect {
  int x, y, w, h;
};

// `px`: w x h pixels, bytes R, G, B, A.
void put_on_page(const std::uint32_t* px, int w, int h, const PictureRect* rects, int count);

}  // namespace korv::platform
#endif
