// The game window: 800 x 480 logical pixels letterboxed into a resizable window of any
// size, F11 for fullscreen. Drawing goes through its SdlRenderBackend.
#pragma once
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/sdl_render.h"

namespace korv::platform {

class Window {
 public:
  // Needs SDL's video subsystem. On failure gives null and says why in `error`.
  static std::unique_ptr<Window> open(const std::string& title, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  RenderBackend& backend() { return *backend_; }
  void toggle_fullscreen();
  // The picture on the screen was lost or scaled anew: the next frame is shown again.
  void invalidate() { backend_->invalidate(); }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderBackend> backend_;
};

}  // namespace korv::platform
