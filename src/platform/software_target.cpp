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

bool SoftwareTarget::save_png(const std::string& path) {
  if (!surface_) return false;
#ifdef __EMSCRIPTEN__
  (void)path;  // the browser has no files to write
  return false;
#else
  return IMG_SavePNG(surface_, path.c_str()) == 0;
#endif
}

}  // namespace korv::platform
