// The window's picture shown through the X server, where the window is an X11 one with the
// MIT-SHM and RENDER extensions (every X server today, Xvfb and XWayland among them).
//
// The rasterizer draws into memory this process shares with the server; the parts that
// changed are put into a picture the server keeps, and the server copies or scales that
// into the window's letterbox (on the GPU where its driver has one). A window of any size
// then costs this process what an 800 x 480 one does.
//
// A frame that is only light and a see-through fill over a kept picture (the main menu's
// grain: every pixel changes every frame) is made by the server from pictures it keeps: the
// kept picture and each kept light are sent once, and a frame is a few dozen requests. The
// server's sums are those of the rasterizer (saturating adds; a black fill over is
// d * (255 - a) / 255 rounded as the rasterizer rounds it), so the picture is the same;
// steps the server cannot make exactly leave the frame to the rasterizer.
//
// KORV_X_PICTURE=0 in the environment keeps the window on SDL's own surface.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster.h"

namespace korv::platform {

class XServerPicture {
 public:
  // Null where the window is not on X11, or the server lacks what is needed (then SDL's own
  // window surface serves).
  static std::unique_ptr<XServerPicture> open(SDL_Window* window);
  // The same for an X window of this display (void*: Display*, and its Window).
  static std::unique_ptr<XServerPicture> open_on(void* display, unsigned long window);
  ~XServerPicture();
  XServerPicture(const XServerPicture&) = delete;
  XServerPicture& operator=(const XServerPicture&) = delete;

  // The 800 x 480 picture to draw into (bytes B, G, R, X).
  SDL_Surface* picture() const { return surface_; }
  // Shows the parts of the picture that changed in a window of ww x wh pixels, scaled into
  // its letterbox `v`; `whole`: all of it, bars too.
  void show(const std::vector<SDL_Rect>& changed, bool whole, const SDL_Rect& v, int ww, int wh);
  // Makes the frame in the server, `kept` (800 x 480, laid out as the picture; a new
  // `kept_version` when its pixels changed) with the plan's steps over it, and shows it.
  // False, with nothing sent, when a step is one the server cannot make to the bit.
  // The picture in memory no longer holds the frame shown afterwards.
  bool compose(const std::uint32_t* kept, std::uint64_t kept_version, const std::vector<Raster::Step>& plan,
               const SDL_Rect& v, int ww, int wh);
  // The frame as the server holds it (bytes B, G, R, and 0), for the tests.
  std::vector<std::uint32_t> read_frame() const;

 private:
  struct X;
  explicit XServerPicture(std::unique_ptr<X> x);
  std::unique_ptr<X> x_;
  SDL_Surface* surface_ = nullptr;
};

}  // namespace korv::platform
