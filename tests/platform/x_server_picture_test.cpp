// The window's picture through an X server (an Xvfb of the test's own): frames put in part,
// the menu's grain made by the server, and the picture scaled into a bigger window, against
// the same frames drawn whole by the rasterizer.
#include <gtest/gtest.h>

#ifdef KORV_X_PICTURE

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

#include "frontend/screens.h"
#include "platform/sdl_render.h"
#include "support/own_x_server.h"
#include "platform/shared_assets.h"
#include "platform/x_server_picture.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace korv::platform {
namespace {

using korv::testing::OwnServer;

class Both final : public RenderBackend {
 public:
  Both(RenderBackend& a, RenderBackend& b) : a_(a), b_(b) {}
  void begin_frame() override { a_.begin_frame(), b_.begin_frame(); }
  void clear(Color c) override { a_.clear(c), b_.clear(c); }
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override {
    a_.triangles(v, count, texture, blend);
    b_.triangles(v, count, texture, blend);
  }
  void end_frame() override { a_.end_frame(), b_.end_frame(); }

 private:
  RenderBackend &a_, &b_;
};

struct Shown {
  Display* d;
  ::Window win;
  std::unique_ptr<XServerPicture> server;
  SDL_Rect letterbox{0, 0, kScreenWidth, kScreenHeight};
  int ww = kScreenWidth, wh = kScreenHeight;
  int composed = 0;
};

std::uint32_t at(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x] &
         0xffffffu;
}

TEST(XServerPicture, ShowsTheFramesTheRasterizerDraws) {
  OwnServer x;
  if (!x.display()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
  Display* d = x.display();
  Shown shown{d, XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1600, 960, 0, 0, 0), nullptr};
  XMapWindow(d, shown.win);
  XSync(d, False);
  shown.server = XServerPicture::open_on(d, shown.win);
  ASSERT_TRUE(shown.server) << "the server has MIT-SHM and RENDER";

  SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_TRUE(whole);
  SdlRenderBackend in_part(shown.server->picture()), at_once(whole);
  in_part.set_partial(true);
  in_part.on_drawn([&](const std::vector<SDL_Rect>& changed) {
    shown.server->show(changed, false, shown.letterbox, shown.ww, shown.wh);
  });
  in_part.on_compose([&](const std::uint32_t* kept, std::uint64_t version, const std::vector<Raster::Step>& plan) {
    const bool made = shown.server->compose(kept, version, plan, shown.letterbox, shown.ww, shown.wh);
    shown.composed += made;
    return made;
  });
  Both both(in_part, at_once);
  Canvas canvas(both);
  RecordingAudio audio(&shared_assets());
  NoInput none;

  auto same_as_whole = [&](const char* where, int frame) {
    const std::vector<std::uint32_t> got = shown.server->read_frame();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int xx = 0; xx < kScreenWidth; ++xx) wrong += got[static_cast<std::size_t>(y) * kScreenWidth + xx] != at(whole, xx, y);
    ASSERT_EQ(wrong, 0) << where << ", frame " << frame;
  };
  auto play = [&](const char* screen, int frames) {
    Game game(Backends{&shared_assets(), &canvas, &audio, &none}, 5);
    install_screens(game);
    game.start(screen);
    for (int f = 0; f < frames; ++f) {
      game.frame();
      game.draw();
      same_as_whole(screen, f);
    }
  };
  // The menu: its grain made by the server once the buttons have slid in and its lights
  // are kept, frame after frame.
  play("menu", 200);
  EXPECT_GT(shown.composed, 100);
  // A battle: the first frame drawn whole through the shared memory, then in small parts
  // sent in the requests.
  const int composed = shown.composed;
  play("room_game", 40);
  EXPECT_EQ(shown.composed, composed);

  // A window twice as big: each pixel shows as a square of four.
  shown.letterbox = SDL_Rect{0, 0, 1600, 960};
  shown.ww = 1600, shown.wh = 960;
  in_part.invalidate();
  play("room_game", 1);
  shown.server->show({SDL_Rect{0, 0, kScreenWidth, kScreenHeight}}, true, shown.letterbox, shown.ww, shown.wh);
  XImage* img = XGetImage(d, shown.win, 0, 0, 1600, 960, AllPlanes, ZPixmap);
  ASSERT_TRUE(img);
  int wrong = 0;
  for (int y = 0; y < 960; y += 7)
    for (int xx = 0; xx < 1600; xx += 5) wrong += (XGetPixel(img, xx, y) & 0xffffffu) != at(whole, xx / 2, y / 2);
  XDestroyImage(img);
  EXPECT_EQ(wrong, 0);
  shown.server.reset();
  SDL_FreeSurface(whole);
}

}  // namespace
}  // namespace korv::platform

#endif
