// The Canvas backend on an SDL renderer, shared by the window and the software target:
// triangles go to SDL_RenderGeometryRaw, images become textures cached by their uid and
// uploaded again when their version changes.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/canvas.h"

namespace korv::platform {

class SdlRenderBackend final : public RenderBackend {
 public:
  explicit SdlRenderBackend(SDL_Renderer* renderer);
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void begin_frame() override;  // black over the whole target, letterbox bars included
  void clear(Color c) override;  // the 800 x 480 logical screen
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override;

  // False where the renderer cannot brighten (the software renderer); Add stands in then.
  bool brighten_supported() const { return brighten_ok_; }
  int cached_textures() const { return static_cast<int>(textures_.size()); }

 private:
  struct Cached {
    SDL_Texture* tex = nullptr;
    std::uint32_t version = 0;
    int w = 0, h = 0;
    long last_used = 0;
  };
  SDL_Texture* texture_for(const Image& img);
  SDL_BlendMode mode_for(Blend b) const;
  void drop_unused();

  SDL_Renderer* renderer_;
  bool software_ = false;
  std::vector<Vertex> scratch_;
  SDL_BlendMode brighten_;
  bool brighten_ok_ = true;
  long frame_ = 0;
  std::unordered_map<std::uint64_t, Cached> textures_;
};

}  // namespace korv::platform
