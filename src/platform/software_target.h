// A frame rendered without any display: the game's software rasterizer on an RGBA
// surface, for the --screenshot option, pixel tests and benchmarks.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl_render.h"

namespace korv::platform {

class SoftwareTarget {
 public:
  SoftwareTarget(int w = kScreenWidth, int h = kScreenHeight);
  ~SoftwareTarget();
  SoftwareTarget(const SoftwareTarget&) = delete;
  SoftwareTarget& operator=(const SoftwareTarget&) = delete;

  bool ok() const { return backend_ != nullptr; }
  RenderBackend& backend() { return *backend_; }
  const SdlRenderBackend& sdl_backend() const { return *backend_; }
  SdlRenderBackend& sdl_backend() { return *backend_; }
  // The pixel at (x, y) as rgba() packs it, in the last finished frame.
  std::uint32_t pixel(int x, int y);
  // The last finished frame as the bytes of a PNG file; false if it cannot be encoded.
  bool png(std::string& bytes);

 private:
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<SdlRenderBackend> backend_;
};

// An image of the game's (the icon) as the bytes of a PNG file.
bool png_of(const Image& image, std::string& bytes);

}  // namespace korv::platform
