#include "platform/sdl_render.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace korv::platform {

namespace {

// Textures of images not drawn for this many frames are freed: screens make their cached
// layers anew each time they start, and the old ones must not pile up.
constexpr long kUnusedFrames = 600;

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool present)
    : renderer_(renderer),
      present_(present),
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

// --- recording ---

void SdlRenderBackend::begin_frame() {
  ++frame_;
  if (frame_ % kUnusedFrames == 0) drop_unused();
  commands_.clear();
  vertices_.clear();
}

void SdlRenderBackend::clear(Color c) {
  Command cmd;
  cmd.is_clear = true;
  cmd.color = c;
  commands_.push_back(cmd);
}

void SdlRenderBackend::triangles(const Vertex* v, int count, const Image* texture, Blend blend) {
  count -= count % 3;
  if (count <= 0) return;
  Command cmd;
  if (texture && texture->w > 0 && texture->h > 0 &&
      texture->px.size() == static_cast<std::size_t>(texture->w) * texture->h) {
    cmd.image = texture;
    cmd.uid = texture->uid;
    cmd.version = texture->version;
  }
  cmd.blend = blend;
  cmd.first = vertices_.size();
  cmd.count = static_cast<std::size_t>(count);
  vertices_.insert(vertices_.end(), v, v + count);
  commands_.push_back(cmd);
}

bool SdlRenderBackend::Command::same_as(const Command& o) const {
  return is_clear == o.is_clear && color == o.color && uid == o.uid && version == o.version && blend == o.blend &&
         first == o.first && count == o.count;
}

bool SdlRenderBackend::same_as_shown() const {
  if (commands_.size() != shown_commands_.size() || vertices_.size() != shown_vertices_.size()) return false;
  for (std::size_t i = 0; i < commands_.size(); ++i)
    if (!commands_[i].same_as(shown_commands_[i])) return false;
  return vertices_.empty() || std::memcmp(vertices_.data(), shown_vertices_.data(), vertices_.size() * sizeof(Vertex)) == 0;
}

void SdlRenderBackend::end_frame() {
  if (present_ && !stale_ && same_as_shown()) return;
  replay();
  if (present_) {
    SDL_RenderPresent(renderer_);
    ++presented_;
  }
  stale_ = false;
  std::swap(commands_, shown_commands_);
  std::swap(vertices_, shown_vertices_);
}

// --- drawing ---

void SdlRenderBackend::replay() {
  // Black over the whole target first: the letterbox bars.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  for (const Command& c : commands_) draw(c);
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

void SdlRenderBackend::draw(const Command& c) {
  if (c.is_clear) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, 255);
    SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
    SDL_RenderFillRect(renderer_, &all);
    return;
  }
  const Vertex* v = vertices_.data() + c.first;
  int count = static_cast<int>(c.count);
  SDL_Texture* tex = nullptr;
  bool opaque = true;
  if (c.image) {
    Cached* cached = texture_for(*c.image);
    if (!cached) return;
    tex = cached->tex;
    opaque = cached->opaque;
  }
  SDL_BlendMode mode = mode_for(c.blend);
  // Opaque shapes and layers need no blending, and blending a large area is what a
  // software rasterizer spends its time on.
  if (opaque && mode == SDL_BLENDMODE_BLEND &&
      std::all_of(v, v + count, [](const Vertex& q) { return q.a == 255; }))
    mode = SDL_BLENDMODE_NONE;
  if (tex)
    SDL_SetTextureBlendMode(tex, mode);
  else
    SDL_SetRenderDrawBlendMode(renderer_, mode);
  if (software_ && !tex && mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE) {
    // SDL's software renderer turns evenly coloured rectangles into filled rects and loses
    // the additive and multiplying blends on the way; one corner a shade off keeps them
    // triangles.
    scratch_.assign(v, v + count);
    for (std::size_t i = 0; i < scratch_.size(); i += 3) scratch_[i].r ^= 1;
    v = scratch_.data();
  }
  constexpr int stride = sizeof(Vertex);
  // Vertex keeps SDL's layout for colour: four bytes r, g, b, a.
  static_assert(offsetof(Vertex, a) == offsetof(Vertex, r) + 3);
  SDL_RenderGeometryRaw(renderer_, tex, &v[0].x, stride, reinterpret_cast<const SDL_Color*>(&v[0].r), stride,
                        tex ? &v[0].u : nullptr, stride, count, nullptr, 0, 0);
}

SdlRenderBackend::Cached* SdlRenderBackend::texture_for(const Image& img) {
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
    c.opaque = std::all_of(img.px.begin(), img.px.end(), [](std::uint32_t p) { return px_a(p) == 255; });
  }
  c.last_used = frame_;
  return &c;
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

}  // namespace korv::platform
