// The window's input through a real X connection (an Xvfb of the test's own), where SDL's
// event pump is left out on frames that find nothing waiting.
#include <gtest/gtest.h>

#ifdef KORV_X_PICTURE

// Before Xlib, whose macros (None) would clash with its names.
#include "platform/sdl_input.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "support/own_x_server.h"

namespace korv::platform {
namespace {

// The window on that server, through SDL's X11 driver whatever driver the other tests use.
class XWindow {
 public:
  explicit XWindow(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    if (SDL_VideoInit("x11") != 0) return;
    window_ = SDL_CreateWindow("input", 0, 0, 800, 480, SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ && SDL_GetWindowWMInfo(window_, &info)) id_ = info.info.x11.window;
  }
  ~XWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_VideoQuit();
  }
  SDL_Window* window() const { return window_; }
  ::Window id() const { return id_; }

 private:
  SDL_Window* window_ = nullptr;
  ::Window id_ = 0;
};

TEST(XInput, WhatComesWhileNothingElseDoesIsTakenOnTheNextFrame) {
  korv::testing::OwnServer x;
  if (!x.display()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
  XWindow w(x.name());
  ASSERT_TRUE(w.window() && w.id()) << SDL_GetError();
  SdlInput input;
  input.watch(w.window());
  int changes = 0;
  input.on_window_change([&] { ++changes; });
  InputState s;
  long frame = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) input.poll(s, frame++);
  };
  XEvent e{};
  e.xbutton.window = w.id();
  e.xbutton.button = Button1;
  e.xbutton.x = 100;
  e.xbutton.y = 200;
  e.xbutton.same_screen = True;
  auto button = [&](int type) {
    e.xbutton.type = type;
    XSendEvent(x.display(), w.id(), False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XSync(x.display(), False);
  };
  // SDL takes the window's first button as the pointer coming in.
  button(ButtonPress);
  button(ButtonRelease);
  // Another client resizes the window, a button goes down and up in it, SDL itself is
  // asked to quit: each after a second and more of nothing, at every place of the pump's
  // own round, is taken on the very next frame.
  for (int k = 0; k < 16; ++k) {
    frames(100 + k);
    const int before = changes;
    XResizeWindow(x.display(), w.id(), k % 2 ? 800 : 900, 480);
    XSync(x.display(), False);
    frames(1);
    EXPECT_GT(changes, before) << "resized after " << 100 + k << " quiet frames";

    frames(100 + k);
    button(ButtonPress);
    frames(1);
    EXPECT_TRUE(s.pressed && s.held) << "pressed after " << 100 + k << " quiet frames";
    button(ButtonRelease);
    frames(1);
    EXPECT_TRUE(s.released && !s.held) << "released after " << 100 + k << " quiet frames";
  }
  frames(117);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  frames(1);
  EXPECT_TRUE(input.quit_requested());
}

}  // namespace
}  // namespace korv::platform

#endif
