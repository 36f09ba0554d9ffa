#include "platform/software_target.h"

#ifndef __EMSCRIPTEN__
#include <SDL2/SDL_image.h>
#endif

namespace korv::platform {

SoftwareTarget::SoftwareTarget(int w, int h) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) return;
  backend_ = std::make_unique<SdlRenderBackend>(surface_);
}

SoftwareTarget::~SoftwareTarget() {
  backend_.reset();
  if (surface_) SDL_FreeSurface(surface_);
}

std::uint32_t SoftwareTarget::pixel(int x, int y) {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint8_t* p = row + x * 4;
  return rgba(p[0], p[1], p[2], p[3]);
}

#ifndef __EMSCRIPTEN__
namespace {

// A stream that appends what is written to a string: the PNG is made in memory and the
// caller writes it out, checking every byte of that.
SDL_RWops* string_stream(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* r) { return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
    // Only where it stands can be asked; the encoder writes straight on.
    auto size = static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
    return (whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0 ? size : -1;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* p, size_t size, size_t num) -> size_t {
    static_cast<std::string*>(r->hidden.unknown.data1)->append(static_cast<const char*>(p), size * num);
    return num;
  };
  rw->close = [](SDL_RWops* r) {
    SDL_FreeRW(r);
    return 0;
  };
  return rw;
}

}  // namespace
#endif

bool SoftwareTarget::png(std::string& bytes) {
  bytes.clear();
  if (!surface_) return false;
#ifdef __EMSCRIPTEN__
  return false;  // the browser takes no screenshots
#else
  SDL_RWops* rw = string_stream(bytes);
  return rw && IMG_SavePNG_RW(surface_, rw, 1) == 0 && !bytes.empty();
#endif
}

bool png_of(const Image& image, std::string& bytes) {
  bytes.clear();
#ifdef __EMSCRIPTEN__
  (void)image;
  return false;
#else
  // The image's bytes are R, G, B, A in memory: SDL's RGBA32.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.px.data()), image.w, image.h,
                                                      32, image.w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_RWops* rw = string_stream(bytes);
  const bool ok = rw && IMG_SavePNG_RW(s, rw, 1) == 0 && !bytes.empty();
  SDL_FreeSurface(s);
  return ok;
#endif
}

}  // namespace korv::platform
