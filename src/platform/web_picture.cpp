#ifdef __EMSCRIPTEN__
#include "platform/web_picture.h"

#include <emscripten.h>

// The picture's pixels are read where they lie in the game's memory, without a copy.
// clang-format off
EM_JS(void, korv_put_picture, (const void* px, int w, int h, const int* rects, int count), {
  var c = document.getElementById('picture');
  if (!c) return;
  if (c.width != w || c.height != h) { c.width = w; c.height = h; }
  var ctx = c.getContext('2d', { alpha: false });
  var img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, px, w * h * 4), w, h);
  for (var i = 0; i < count; i++) {
    var r = (rects >> 2) + i * 4;
    ctx.putImageData(img, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
  }
});
// clang-format on

namespace korv::platform {

void put_on_page(const std::uint32_t* px, int w, int h, const PictureRect* rects, int count) {
  if (count <= 0) return;  // nothing new: the page is not touched, so the browser redraws nothing
  korv_put_picture(px, w, h, reinterpret_cast<const int*>(rects), count);
}

}  // namespace korv::platform
#endif
