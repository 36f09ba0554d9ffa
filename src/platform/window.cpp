#include "platform/window.h"

namespace korv::platform {

std::unique_ptr<Window> Window::open(const std::string& title, std::string& error) {
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                                kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    error = SDL_GetError();
    return nullptr;
  }
  // The logical screen keeps its shape: bars fill the rest of a window of any other shape.
  SDL_RenderSetLogicalSize(w->renderer_, kScreenWidth, kScreenHeight);
  w->backend_ = std::make_unique<SdlRenderBackend>(w->renderer_, true);
  return w;
}

Window::~Window() {
  backend_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::toggle_fullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  backend_->invalidate();
}

}  // namespace korv::platform
