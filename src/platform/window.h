// The game window: 800 x 480 logical pixels letterboxed into a resizable window of any
// size, F11 for fullscreen. Drawing goes through its SdlRenderBackend.
//
// By default the frame is drawn by the game's own software rasterizer (platform/raster.h)
// straight into the window's 800 x 480 surface (into a picture of its own, scaled into the
// window, when the window has another size); each frame draws again only what changed
// (see SdlRenderBackend's partial drawing) and sends only those parts to the window. On X11
// the server keeps the picture and scales it into the window (platform/x_server_picture.h),
// and makes the menu's grain itself. For a
// 2D game of this size that costs far less than a GPU pipeline, needs no OpenGL at all, so
// the window maps at once, and keeps no second copy of any image. SDL_RENDER_DRIVER
// (opengl, opengles2, ...) picks one of SDL's GPU renderers instead, drawing the whole frame
// each time it changes.
#pragma once
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scaler.h"
#include "platform/sdl_render.h"
#include "platform/window_memory.h"
#include "platform/x_server_picture.h"

namespace korv::platform {

class Window {
 public:
  // Needs SDL's video subsystem. Opens with the placement given (the size the player left
  // it at, full screen or not). On failure gives null and says why in `error`.
  static std::unique_ptr<Window> open(const std::string& title, const WindowPlacement& place, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  RenderBackend& backend() { return *backend_; }
  void toggle_fullscreen();
  // The picture on the screen was lost or scaled anew: the next frame is shown again.
  void invalidate();
  // Where a point of the window (in its pixels) lies on the logical screen; unclamped, so
  // a point in the bars lies off the screen.
  SDL_FPoint to_logical(float wx, float wy) const;
  // The same for a window of ww x wh pixels.
  static SDL_FPoint to_logical(int ww, int wh, float wx, float wy);
  // The same for a finger, whose position comes as 0..1 across the window.
  SDL_FPoint to_logical_from_finger(float fx, float fy) const;
  // True when the window's own picture is used (the mouse then comes in window pixels).
  bool draws_itself() const { return own_picture_; }
  SDL_Window* handle() const { return window_; }

 private:
  Window() = default;
  // The letterboxed place of the logical screen in the window's surface.
  static SDL_Rect viewport(int ww, int wh);
  void show(const std::vector<SDL_Rect>& changed);
  // The picture to draw the next frame into: the window's own surface when it is exactly
  // the logical screen, or a picture of 800 x 480 to be scaled into it.
  SDL_Surface* picture();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* frame_ = nullptr;  // the picture the rasterizer draws into, unless it draws into the window
  bool own_picture_ = false;      // drawn by the rasterizer, not a GPU renderer
  bool direct_ = false;           // drawn straight into the window's surface
  bool bars_ = true;              // the letterbox bars must be painted again
  int windowed_w_ = 0, windowed_h_ = 0;  // the window's size before full screen
  std::unique_ptr<SdlRenderBackend> backend_;
  std::unique_ptr<XServerPicture> server_;  // where the X server shows the picture
  Scaler scaler_;
};

}  // namespace korv::platform
