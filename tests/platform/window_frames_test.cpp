// The game's own screens as the window draws them (only what changed, from kept pictures,
// kept spots, kept light and kept lines of text, the grain in one pass) against the same
// frames drawn whole from nothing, pixel for pixel, frame after frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "frontend/screens.h"
#include "platform/art_release.h"
#include "platform/sdl_render.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace korv::platform {
namespace {

// Hands every frame to two backends: what one game draws once, both draw.
class Both final : public RenderBackend {
 public:
  Both(RenderBackend& a, RenderBackend& b) : a_(a), b_(b) {}
  void begin_frame() override {
    a_.begin_frame();
    b_.begin_frame();
  }
  void clear(Color c) override {
    a_.clear(c);
    b_.clear(c);
  }
  // The first may know a kept run by its ids (it then takes no vertices); the second
  // always takes them.
  bool same_triangles(const std::uint64_t* ids, int n, int count, const Image* texture, Blend blend) override {
    a_knew_ = a_.same_triangles(ids, n, count, texture, blend);
    if (a_knew_) ++known_;
    return false;
  }
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override {
    if (!a_knew_) a_.triangles(v, count, texture, blend);
    a_knew_ = false;
    b_.triangles(v, count, texture, blend);
  }
  void end_frame() override {
    a_.end_frame();
    b_.end_frame();
  }
  // Runs the first took by their ids alone.
  long known() const { return known_; }

 private:
  RenderBackend &a_, &b_;
  bool a_knew_ = false;
  long known_ = 0;
};

// Draws each frame afresh, as a backend that has kept nothing from the frames before
// would: the frame's calls are gathered and handed to a new backend at its end.
class Afresh final : public RenderBackend {
 public:
  explicit Afresh(SDL_Surface* picture) : picture_(picture) {}
  void begin_frame() override { calls_.clear(); }
  void clear(Color c) override { calls_.push_back(Call{c, {}, nullptr, Blend::Normal, true}); }
  void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override {
    calls_.push_back(Call{{}, std::vector<Vertex>(v, v + count), texture, blend, false});
  }
  void end_frame() override {
    SdlRenderBackend fresh(picture_);
    fresh.begin_frame();
    for (const Call& c : calls_)
      if (c.is_clear)
        fresh.clear(c.colour);
      else
        fresh.triangles(c.v.data(), static_cast<int>(c.v.size()), c.texture, c.blend);
    fresh.end_frame();
  }

 private:
  struct Call {
    Color colour;
    std::vector<Vertex> v;
    const Image* texture;
    Blend blend;
    bool is_clear;
  };
  SDL_Surface* picture_;
  std::vector<Call> calls_;
};

// A picture laid out as the window's surface (bytes B, G, R, A).
struct Picture {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ~Picture() { SDL_FreeSurface(s); }
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
  }
};

struct Case {
  const char* screen;
  int frames;
  bool autoplay;
  bool grain_ahead = false;  // the window was handed the menu's grain while the title showed
};

class WindowFrames : public ::testing::TestWithParam<Case> {};

TEST_P(WindowFrames, ComeOutAsFramesDrawnWhole) {
  const Case& c = GetParam();
  Picture window, whole;
  ASSERT_TRUE(window.s && whole.s);
  SdlRenderBackend in_part(window.s);
  Afresh at_once(whole.s);
  in_part.set_partial(true);
  Both both(in_part, at_once);
  Canvas canvas(both);
  RecordingAudio audio(&shared_assets());
  NoInput none;
  std::unique_ptr<app::AutoplayInput> autoplay;
  InputSource* input = &none;
  if (c.autoplay) {
    autoplay = std::make_unique<app::AutoplayInput>(none, 3, app::AutoplayMatch{3, 1, 0, false});
    input = autoplay.get();
  }
  Game game(Backends{&shared_assets(), &canvas, &audio, input}, 5);
  if (autoplay) autoplay->attach(game);
  install_screens(game);
  std::uint64_t made_ahead = 0;
  if (c.grain_ahead) {
    const Game::DrawnNext* ways = game.drawn_next("title");
    ASSERT_NE(ways, nullptr);
    in_part.begin_ahead();
    hand_ahead(in_part, *ways);
    while (in_part.work_ahead(1)) {
    }
    made_ahead = in_part.lights_made();
    EXPECT_GT(made_ahead, 0u);
  }
  game.start(c.screen);
  for (int f = 0; f < c.frames && !game.finished(); ++f) {
    game.frame();
    game.draw();
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) wrong += window.row(y)[x] != whole.row(y)[x];
    ASSERT_EQ(wrong, 0) << c.screen << ", frame " << f;
  }
  // Every light the menu's grain takes was made ahead, in parts, as drawing makes it.
  if (c.grain_ahead) {
    EXPECT_EQ(in_part.lights_made(), made_ahead);
  }
  // A battle left alone keeps its panel's texts: the window takes them by their ids.
  if (std::string(c.screen) == "room_game" && !c.autoplay) {
    EXPECT_GT(both.known(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFrames,
                         ::testing::Values(Case{"menu", 200, false}, Case{"menu", 90, false, true},
                                           Case{"startup", 330, false},
                                           Case{"credit", 460, false}, Case{"title", 640, false},
                                           Case{"room_game", 360, true},
                                           Case{"room_game", 150, false}, Case{"room_keyboard", 40, false},
                                           Case{"scores", 60, false}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.screen) + (i.param.autoplay ? "_autoplay" : "") +
                                  (i.param.grain_ahead ? "_grain_ahead" : "");
                         });

}  // namespace
}  // namespace korv::platform
