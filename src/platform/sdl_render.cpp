#include "platform/sdl_render.h"

#include <cstddef>
#include <vector>

namespace korv::platform {

namespace {

// Textures of images not drawn for this many frames are freed: screens make their cached
// layers anew each time they start, and the old ones must not pile up.
constexpr long kUnusedFrames = 600;

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer)
    : renderer_(renderer),
      brighten_(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                           SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                           SDL_BLENDOPERATION_ADD)) {
  // A renderer that cannot brighten answers -1 and silently keeps the previous mode.
  SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  brighten_ok_ = probe && SDL_SetTextureBlendMode(probe, brighten_) == 0 &&
                 SDL_SetRenderDrawBlendMode(renderer_, brighten_) == 0;
  if (probe) SDL_DestroyTexture(probe);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderBackend::~SdlRenderBackend() {
  for (auto& [uid, c] : textures_) SDL_DestroyTexture(c.tex);
}

void SdlRenderBackend::begin_frame() {
  ++frame_;
  if (frame_ % kUnusedFrames == 0) drop_unused();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void SdlRenderBackend::clear(Color c) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
  SDL_RenderFillRect(renderer_, &all);
}

SDL_BlendMode SdlRenderBackend::mode_for(Blend b) const {
  switch (b) {
    case Blend::Normal: return SDL_BLENDMODE_BLEND;
    case Blend::Add: return SDL_BLENDMODE_ADD;
    case Blend::Brighten: return brighten_ok_ ? brighten_ : SDL_BLENDMODE_ADD;
    case Blend::Multiply: return SDL_BLENDMODE_MOD;
  }
  return SDL_BLENDMODE_BLEND;
}

SDL_Texture* SdlRenderBackend::texture_for(const Image& img) {
  Cached& c = textures_[img.uid];
  if (c.tex && (c.w != img.w || c.h != img.h)) {
    SDL_DestroyTexture(c.tex);
    c.tex = nullptr;
  }
  if (!c.tex) {
    c.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
    if (!c.tex) {
      textures_.erase(img.uid);
      return nullptr;
    }
    SDL_SetTextureScaleMode(c.tex, SDL_ScaleModeLinear);
    c.w = img.w;
    c.h = img.h;
    c.version = img.version + 1;  // forces the first upload
  }
  if (c.version != img.version) {
    SDL_UpdateTexture(c.tex, nullptr, img.px.data(), img.w * 4);
    c.version = img.version;
  }
  c.last_used = frame_;
  return c.tex;
}

void SdlRenderBackend::drop_unused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.last_used > kUnusedFrames) {
      SDL_DestroyTexture(it->second.tex);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderBackend::triangles(const Vertex* v, int count, const Image* texture, Blend blend) {
  if (count < 3) return;
  SDL_Texture* tex = nullptr;
  if (texture && texture->w > 0 && texture->h > 0 &&
      texture->px.size() == static_cast<std::size_t>(texture->w) * texture->h) {
    tex = texture_for(*texture);
    if (!tex) return;
  }
  SDL_BlendMode mode = mode_for(blend);
  if (tex)
    SDL_SetTextureBlendMode(tex, mode);
  else
    SDL_SetRenderDrawBlendMode(renderer_, mode);
  count -= count % 3;
  if (software_ && !tex && mode != SDL_BLENDMODE_BLEND) {
    // SDL's software renderer turns evenly coloured rectangles into filled rects and loses
    // the additive and multiplying blends on the way; one corner a shade off keeps them
    // triangles.
    scratch_.assign(v, v + count);
    for (int i = 0; i < count; i += 3) scratch_[static_cast<std::size_t>(i)].r ^= 1;
    v = scratch_.data();
  }
  constexpr int stride = sizeof(Vertex);
  // Vertex keeps SDL's layout for colour: four bytes r, g, b, a.
  static_assert(offsetof(Vertex, a) == offsetof(Vertex, r) + 3);
  SDL_RenderGeometryRaw(renderer_, tex, &v[0].x, stride, reinterpret_cast<const SDL_Color*>(&v[0].r), stride,
                        tex ? &v[0].u : nullptr, stride, count, nullptr, 0, 0);
}

}  // namespace korv::platform
