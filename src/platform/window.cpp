#include "platform/window.h"

#include <algorithm>
#include <cmath>

#include "platform/web_picture.h"

namespace korv::platform {

std::unique_ptr<Window> Window::open(const std::string& title, const WindowPlacement& place, std::string& error) {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
#ifdef __EMSCRIPTEN__
  // In a browser too the game's rasterizer draws what changed, and only that reaches the
  // page's 2D canvas (platform/web_picture.h); the browser scales it to the screen. A GPU
  // canvas redrawn whole every frame at the phone's own pixels costs the page far more.
  (void)driver;
  const bool own_picture = true;
#else
  const bool own_picture = !driver || std::string(driver) == "software" || std::string(driver).empty();
#endif
  // SDL would otherwise open an OpenGL context to show a window surface through, which
  // costs a GL driver's memory and threads for nothing.
  if (own_picture) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);

  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (place.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, place.width,
                                place.height, flags);
  if (!w->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!own_picture) {
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (w->renderer_) {
      // The logical screen keeps its shape: bars fill the rest of a window of any other shape.
      SDL_RenderSetLogicalSize(w->renderer_, kScreenWidth, kScreenHeight);
      w->backend_ = std::make_unique<SdlRenderBackend>(w->renderer_, true);
      return w;
    }
    // No GPU renderer here: the picture of our own serves.
  }
  w->own_picture_ = true;
#ifndef __EMSCRIPTEN__
  w->server_ = XServerPicture::open(w->window_);
#endif
  SDL_Surface* first = w->picture();
  if (!first) {
    error = SDL_GetError();
    return nullptr;
  }
  w->backend_ = std::make_unique<SdlRenderBackend>(first);
  w->backend_->set_partial(true);
  Window* self = w.get();
  w->backend_->on_picture([self] { return self->picture(); });
  w->backend_->on_drawn([self](const std::vector<SDL_Rect>& changed) { self->show(changed); });
  if (w->server_)
    w->backend_->on_compose([self](const std::uint32_t* kept, std::uint64_t version, const std::vector<Raster::Step>& plan) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(self->window_, &ww, &wh);
      if (!self->server_->compose(kept, version, plan, viewport(ww, wh), ww, wh)) return false;
      self->bars_ = false;
      return true;
    });
  return w;
}

SDL_Surface* Window::picture() {
#ifdef __EMSCRIPTEN__
  // The page's canvas takes bytes R, G, B, A; SDL's own window surface is never made.
  direct_ = false;
  if (!frame_) {
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (frame_) SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
  }
  return frame_;
#else
  if (server_) {
    direct_ = false;
    return server_->picture();
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  direct_ = screen && screen->w == kScreenWidth && screen->h == kScreenHeight &&
            SdlRenderBackend::drawable(screen->format->format);
  if (direct_) {
    // The window is the picture: the frame is drawn straight into what the window shows.
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = nullptr;
    return screen;
  }
  // Any other window: a picture of its own, in the screen's format where the rasterizer
  // can draw in it, scaled or copied into the window after each frame.
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (screen && SdlRenderBackend::drawable(screen->format->format)) format = screen->format->format;
  if (frame_ && frame_->format->format != format) {
    SDL_FreeSurface(frame_);
    frame_ = nullptr;
  }
  if (!frame_) {
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, format);
    if (frame_) SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
  }
  return frame_;
#endif
}

Window::~Window() {
  backend_.reset();  // a GPU renderer's textures belong to it
  server_.reset();   // before the window it shows into
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (frame_) SDL_FreeSurface(frame_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // With no window manager the window never really changed size, yet SDL keeps the screen's
  // size for it after full screen: the size it had is set again, so the window's picture
  // is made anew at that size and letterboxed as before.
  if (full && windowed_w_ > 0 && windowed_h_ > 0) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
  invalidate();
}

void Window::invalidate() {
  bars_ = true;
  backend_->invalidate();
}

SDL_Rect Window::viewport(int ww, int wh) {
  double s = std::min(static_cast<double>(ww) / kScreenWidth, static_cast<double>(wh) / kScreenHeight);
  int w = std::max(1, static_cast<int>(std::lround(kScreenWidth * s)));
  int h = std::max(1, static_cast<int>(std::lround(kScreenHeight * s)));
  return SDL_Rect{(ww - w) / 2, (wh - h) / 2, w, h};
}

SDL_FPoint Window::to_logical(float wx, float wy) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return to_logical(ww, wh, wx, wy);
}

SDL_FPoint Window::to_logical(int ww, int wh, float wx, float wy) {
  SDL_Rect v = viewport(std::max(1, ww), std::max(1, wh));
  return SDL_FPoint{(wx - static_cast<float>(v.x)) * kScreenWidth / static_cast<float>(v.w),
                    (wy - static_cast<float>(v.y)) * kScreenHeight / static_cast<float>(v.h)};
}

SDL_FPoint Window::to_logical_from_finger(float fx, float fy) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return to_logical(fx * static_cast<float>(ww), fy * static_cast<float>(wh));
}

void Window::show(const std::vector<SDL_Rect>& changed) {
#ifdef __EMSCRIPTEN__
  if (frame_) {
    static_assert(sizeof(PictureRect) == sizeof(SDL_Rect));
    put_on_page(static_cast<const std::uint32_t*>(frame_->pixels), frame_->w, frame_->h,
                reinterpret_cast<const PictureRect*>(changed.data()), static_cast<int>(changed.size()));
  }
#else
  if (changed.empty() && !bars_) return;  // drawn again, and every pixel came out the same
  if (server_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    server_->show(changed, bars_, viewport(ww, wh), ww, wh);
    bars_ = false;
    return;
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return;
  if (direct_) {
    if (bars_)
      SDL_UpdateWindowSurface(window_);
    else
      SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
    bars_ = false;
    return;
  }
  if (!frame_) return;
  if (screen->w == kScreenWidth && screen->h == kScreenHeight) {
    // The usual window: the changed parts are copied as they are.
    std::vector<SDL_Rect> parts = changed;
    for (SDL_Rect& r : parts) {
      SDL_Rect dst = r;
      SDL_BlitSurface(frame_, &r, screen, &dst);
    }
    if (bars_) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
    }
    bars_ = false;
    return;
  }
  // Any other size: what changed, scaled into its letterbox.
  SDL_Rect v = viewport(screen->w, screen->h);
  const bool whole = bars_;
  if (bars_) SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  bars_ = false;
  if (screen->format->format != frame_->format->format || SDL_MUSTLOCK(screen)) {
    if (SDL_SoftStretchLinear(frame_, nullptr, screen, &v) != 0) SDL_BlitScaled(frame_, nullptr, screen, &v);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  const Scaler::Picture from{static_cast<const std::uint32_t*>(frame_->pixels), frame_->w, frame_->h, frame_->pitch / 4};
  const Scaler::Target to{static_cast<std::uint32_t*>(screen->pixels), screen->w, screen->h, screen->pitch / 4};
  std::vector<SDL_Rect> parts;
  for (const SDL_Rect& r : changed) {
    const Box b = scaler_.scale(from, to, Box{v.x, v.y, v.w, v.h}, Box{r.x, r.y, r.w, r.h});
    if (b.w > 0 && b.h > 0) parts.push_back(SDL_Rect{b.x, b.y, b.w, b.h});
  }
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (!parts.empty())
    SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
#endif
}

}  // namespace korv::platform
