// Pixels of frames drawn through the Canvas onto the software renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/font_raster.h"
#include "platform/raster.h"
#include "platform/software_target.h"
#include "runtime/canvas.h"

namespace korv::platform {
namespace {

// `im`'s pixels made one by one from a stream of numbers begun at `seed`: pixel(n) of each.
template <class Fn>
void fill_from(Image& im, std::uint32_t seed, Fn pixel) {
  for (auto& p : im.px) {
    seed = seed * 1664525u + 1013904223u;
    p = pixel(seed);
  }
}

// A whole-screen sky that differs from pixel to pixel, for text drawn over it: `slant` sets
// how its red runs.
Image busy_sky(int slant) {
  Image sky = Image::make(800, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) sky.at(x, y) = rgba((x * slant + y) % 256, (y * 3) % 256, (x ^ y) % 256);
  return sky;
}

struct Rgb {
  int r, g, b;
};
Rgb rgb_of(std::uint32_t p) { return {px_r(p), px_g(p), px_b(p)}; }
bool near(Rgb a, Rgb b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
::testing::AssertionResult pixel_is(SoftwareTarget& t, int x, int y, Rgb want, int tol = 3) {
  Rgb got = rgb_of(t.pixel(x, y));
  if (near(got, want, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << ","
                                       << got.b << ", wanted " << want.r << "," << want.g << "," << want.b;
}

struct Frame : ::testing::Test {
  SoftwareTarget target;
  Canvas canvas{target.backend()};
  void SetUp() override {
    ASSERT_TRUE(target.ok());
    canvas.begin_frame();
    canvas.clear(c_black);
  }
  // Ends the frame so every batch reaches the surface.
  SoftwareTarget& done() {
    canvas.end_frame();
    return target;
  }
};

// A w x h sprite of one colour, its origin at (xorig, yorig).
Sprite solid_sprite(int w, int h, std::uint32_t colour, double xorig = 0, double yorig = 0) {
  Sprite s;
  s.w = w;
  s.h = h;
  s.xorig = xorig;
  s.yorig = yorig;
  s.sheet = Image::make(w, h, colour);
  return s;
}

// A 20 x 10 sprite, red on its left half and blue on its right, origin at its left middle.
Sprite arrow_sprite() {
  Sprite s = solid_sprite(20, 10, 0, 0, 5);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) s.sheet.at(x, y) = x < 10 ? rgba(255, 0, 0) : rgba(0, 0, 255);
  return s;
}

Font dejavu(int pt) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return rasterize_font(bytes.data(), bytes.size(), pt, "test");
}

TEST_F(Frame, FilledAndOutlinedRectangles) {
  canvas.set_color(c_red);
  canvas.rect(10, 10, 20, 20);
  canvas.set_color(c_lime);
  canvas.rect(40, 10, 60, 30, true);
  auto& t = done();
  EXPECT_TRUE(pixel_is(t, 15, 15, {255, 0, 0}));
  EXPECT_TRUE(pixel_is(t, 25, 25, {0, 0, 0}));
  EXPECT_TRUE(pixel_is(t, 40, 20, {0, 255, 0}));  // left edge
  EXPECT_TRUE(pixel_is(t, 50, 10, {0, 255, 0}));  // top edge
  EXPECT_TRUE(pixel_is(t, 50, 20, {0, 0, 0}));    // hollow inside
}

TEST_F(Frame, SpriteRotatesCounterClockwiseAboutItsOrigin) {
  Sprite s = arrow_sprite();
  canvas.sprite(&s, 0, 100, 100);
  canvas.sprite(&s, 0, 300, 100, 1, 1, 90);
  canvas.sprite(&s, 0, 500, 100, 1, 1, 0, c_white, 0.5);
  auto& t = done();
  EXPECT_TRUE(pixel_is(t, 104, 100, {255, 0, 0}));
  EXPECT_TRUE(pixel_is(t, 115, 100, {0, 0, 255}));
  // Turned a quarter counter-clockwise it points up the screen.
  EXPECT_TRUE(pixel_is(t, 300, 95, {255, 0, 0}));
  EXPECT_TRUE(pixel_is(t, 300, 85, {0, 0, 255}));
  EXPECT_TRUE(pixel_is(t, 310, 100, {0, 0, 0}));
  EXPECT_TRUE(pixel_is(t, 504, 100, {128, 0, 0}, 4));
}

TEST_F(Frame, ViewOffsetAndRollMoveEverything) {
  canvas.set_color(c_white);
  canvas.set_view(10, -5);
  canvas.rect(50, 50, 60, 60);
  canvas.set_view(0, 0, 1);
  canvas.rect(780, 235, 790, 245);
  canvas.set_view(0, 0);
  auto& t = done();
  EXPECT_TRUE(pixel_is(t, 42, 57, {255, 255, 255}));
  EXPECT_TRUE(pixel_is(t, 58, 52, {0, 0, 0}));
  // Rolled one degree counter-clockwise about the centre, the right edge rises ~7 pixels.
  EXPECT_TRUE(pixel_is(t, 785, 230, {255, 255, 255}));
  EXPECT_TRUE(pixel_is(t, 785, 243, {0, 0, 0}));
}

TEST_F(Frame, GradientsRunEndToEnd) {
  canvas.rect_gradient(0, 0, 100, 100, c_red, c_blue);
  canvas.circle_colored(300, 100, 50, c_white, c_black);
  canvas.line_colored(400, 10, 500, 10, 3, c_lime, c_red);
  auto& t = done();
  EXPECT_TRUE(pixel_is(t, 50, 0, {255, 0, 0}, 6));
  EXPECT_TRUE(pixel_is(t, 50, 99, {0, 0, 255}, 6));
  EXPECT_TRUE(pixel_is(t, 50, 50, {128, 0, 128}, 6));
  EXPECT_TRUE(pixel_is(t, 300, 100, {255, 255, 255}, 8));
  EXPECT_TRUE(pixel_is(t, 300, 125, {128, 128, 128}, 10));
  EXPECT_TRUE(pixel_is(t, 401, 10, {0, 255, 0}, 8));
  EXPECT_TRUE(pixel_is(t, 499, 10, {255, 0, 0}, 8));
}

TEST_F(Frame, BlendModesMixWithWhatIsThere) {
  canvas.set_color(make_color_rgb(100, 0, 0));
  canvas.rect(0, 0, 400, 20);
  canvas.set_color(make_color_rgb(0, 100, 0));
  canvas.set_blend(Blend::Add);
  canvas.rect(0, 0, 100, 20);
  // Brightening lifts a channel by the source and keeps less of it the brighter it is.
  canvas.set_color(make_color_rgb(200, 100, 0));
  canvas.set_blend(Blend::Brighten);
  canvas.rect(100, 0, 200, 20);
  canvas.set_color(make_color_rgb(128, 128, 128));
  canvas.set_blend(Blend::Multiply);
  canvas.rect(300, 0, 400, 20);
  canvas.set_blend(Blend::Normal);
  canvas.set_color(make_color_rgb(0, 0, 200));
  canvas.set_alpha(0.5);
  canvas.rect(200, 0, 300, 20);
  auto& t = done();
  EXPECT_TRUE(pixel_is(t, 50, 10, {100, 100, 0}));
  EXPECT_TRUE(t.sdl_backend().brighten_supported());
  EXPECT_TRUE(pixel_is(t, 150, 10, {222, 100, 0}));
  EXPECT_TRUE(pixel_is(t, 250, 10, {50, 0, 100}));
  EXPECT_TRUE(pixel_is(t, 350, 10, {50, 0, 0}));
  EXPECT_TRUE(pixel_is(t, 150, 30, {0, 0, 0}));
}

TEST_F(Frame, TextDrawsInsideItsMeasuredBox) {
  Font font = dejavu(16);
  ASSERT_FALSE(font.glyphs.empty());
  canvas.set_font(&font);
  canvas.set_halign(HAlign::Center);
  canvas.set_valign(VAlign::Middle);
  const std::string s = "Korv Q\xC3\xA9j\n\xE2\x82\xAC 12";
  double w = canvas.text_width(s), h = canvas.text_height(s);
  canvas.set_color(c_yellow);
  canvas.text(400, 240, s);
  auto& t = done();
  int lit = 0, outside = 0;
  for (int y = 180; y < 300; ++y)
    for (int x = 300; x < 500; ++x) {
      if (px_r(t.pixel(x, y)) < 40) continue;
      ++lit;
      if (x < 400 - w / 2 - 1 || x > 400 + w / 2 + 1 || y < 240 - h / 2 - 1 || y > 240 + h / 2 + 1) ++outside;
    }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(outside, 0);
}

TEST(TextMetrics, LinesBreakAtNewlinesAndWrapBetweenWords) {
  Font font = dejavu(12);
  NullBackend null;
  Canvas c{null};
  EXPECT_EQ(c.text_width("abc"), 0);  // no font yet
  c.set_font(&font);
  double word = c.text_width("aaaa");
  double lh = font.line_height;
  ASSERT_GT(word, 0);
  EXPECT_EQ(c.text_height("aaaa"), lh);
  EXPECT_EQ(c.text_height("aaaa\naaaa\n"), 3 * lh);
  EXPECT_EQ(c.text_width("aaaa\naaaa aaaa"), c.text_width("aaaa aaaa"));
  EXPECT_EQ(c.text_height("aaaa aaaa aaaa", -1, word * 2.5), 2 * lh);
  EXPECT_EQ(c.text_width("aaaa aaaa aaaa", -1, word * 1.5), word);
  EXPECT_EQ(c.text_height("aaaaaaaaaaaa", -1, word), lh);  // one long word stays whole
  EXPECT_EQ(c.text_height("a b", 30), 30);
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// `scene`'s frames drawn in part, `steps` of them (`before(step)` first), must give exactly
// the pixels each frame gives drawn whole on a target of its own.
void expect_drawn_in_part_as_whole(const std::function<void(Canvas&, int)>& scene, int steps,
                                   const std::function<void(int)>& before = {}) {
  SoftwareTarget partial;
  ASSERT_TRUE(partial.ok());
  partial.sdl_backend().set_partial(true);
  Canvas pc(partial.backend());
  for (int step = 0; step < steps; ++step) {
    if (before) before(step);
    scene(pc, step);
    SoftwareTarget whole;
    Canvas wc(whole.backend());
    scene(wc, step);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) wrong += partial.pixel(x, y) != whole.pixel(x, y);
    ASSERT_EQ(wrong, 0) << "step " << step;
  }
}

// Drawn in part, a frame must come out as it would drawn whole: a sprite moves, a disc
// appears and another goes, a layer's pixels change, a view shake moves everything.
TEST(PartialDrawing, GivesTheSamePixelsAsAWholeFrame) {
  Sprite arrow = arrow_sprite();
  Image layer = Image::make(200, 100, rgba(20, 120, 40, 200));
  auto scene = [&](Canvas& c, int step) {
    c.begin_frame();
    c.clear(Color{40, 60, 200});
    c.set_view(step == 4 ? 3 : 0, 0);
    c.image(&layer, 300, 300, 200, 100);
    c.set_color(c_white);
    c.rect_gradient(0, 0, 800, 40, Color{200, 200, 250}, Color{90, 90, 160});
    if (step != 2) c.circle(600, 100, 30);
    if (step >= 2) c.circle(100 + step * 20, 200, 12);
    c.sprite(&arrow, 0, 200 + step * 7.5, 150, 1, 1, step * 10.0);
    c.set_alpha(0.5);
    c.rect(350 + step, 320, 420 + step, 360);
    c.set_alpha(1);
    c.end_frame();
  };
  SoftwareTarget partial;
  ASSERT_TRUE(partial.ok());
  partial.sdl_backend().set_partial(true);
  int drawn_in_part = 0;
  partial.sdl_backend().on_drawn([&](const std::vector<SDL_Rect>& r) {
    if (!(r.size() == 1 && r[0].w == kScreenWidth && r[0].h == kScreenHeight)) ++drawn_in_part;
  });
  Canvas pc(partial.backend());
  for (int step = 0; step < 6; ++step) {
    if (step == 3) {
      for (int x = 20; x < 60; ++x) layer.at(x, 50) = rgba(250, 250, 0);
      layer.touch(20, 50, 60, 51);
    }
    if (step == 5) {
      for (int y = 0; y < 100; ++y) layer.at(150, y) = rgba(0, 0, 0, 255);
      layer.touch();
    }
    scene(pc, step);
    SoftwareTarget whole;
    Canvas wc(whole.backend());
    scene(wc, step);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; y += 1)
      for (int x = 0; x < kScreenWidth; x += 1)
        if (!near(rgb_of(partial.pixel(x, y)), rgb_of(whole.pixel(x, y)), 2)) ++wrong;
    EXPECT_EQ(wrong, 0) << "step " << step;
  }
  EXPECT_GE(drawn_in_part, 3) << "most of these frames should have been drawn in part";
}

// Frame after frame, runs of triangles stay, come, go and change length, and texts stay,
// change and move, so the window keeps some runs' vertices where they lie, moves others
// into their places and now and then makes its list of them again: every frame comes
// out as it would drawn whole.
TEST(PartialDrawing, RunsThatStayComeGoAndChangeLength) {
  Font font = dejavu(16);
  ASSERT_FALSE(font.glyphs.empty());
  Sprite arrow = arrow_sprite();
  auto scene = [&](Canvas& c, int step) {
    c.begin_frame();
    c.clear(Color{30, 50, 90});
    c.set_font(&font);
    c.set_color(c_white);
    c.text(20, 20, "Health: 100%");  // stays
    c.text(20, 40, "Round #" + std::to_string(step % 7));  // changes, as long
    c.text(20, 60, std::string(static_cast<std::size_t>(1 + step % 9), 'W'));  // changes length
    if (step % 3 != 0) c.text(20, 80 + step % 2, "here and gone");
    c.set_color(c_yellow);
    // A long run that grows and shrinks: the list outgrows what it holds, and is made again.
    for (int i = 0; i < 40 + (step * 37) % 150; ++i) c.rect(300 + (i % 30) * 8, 200 + (i / 30) * 8, 305 + (i % 30) * 8, 205 + (i / 30) * 8);
    c.sprite(&arrow, 0, 600, 100 + step % 5, 1, 1, 0);
    c.set_color(c_white);
    c.text(600, 400, "Wind#3 m/s");  // stays, after all that changed before it
    c.end_frame();
  };
  expect_drawn_in_part_as_whole(scene, 60);
}

// See-through pixels come out alike wherever they fall in a run (the runs are blended four
// pixels at a time and the rest one by one), scaled, flipped or not.
TEST_F(Frame, SeeThroughRunsBlendAlike) {
  Sprite s = solid_sprite(9, 2, rgba(200, 100, 50, 128));
  canvas.set_color(make_color_rgb(20, 40, 60));
  canvas.rect(0, 0, 200, 40);
  canvas.sprite(&s, 0, 10, 10);                        // a texel a pixel
  canvas.sprite(&s, 0, 40, 10, 3, 1);                  // stretched
  canvas.sprite(&s, 0, 100, 10, -1, 1);                // flipped
  canvas.sprite(&s, 0, 120, 10, 1, 1, 0, c_white, 0.5);  // fainter still
  auto& t = done();
  const Rgb over{110, 70, 55};  // 200, 100, 50 at alpha 128 over 20, 40, 60
  for (int x = 10; x < 19; ++x) EXPECT_TRUE(pixel_is(t, x, 10, over, 1)) << x;
  for (int x = 40; x < 67; ++x) EXPECT_TRUE(pixel_is(t, x, 11, over, 1)) << x;
  for (int x = 92; x < 100; ++x) EXPECT_TRUE(pixel_is(t, x, 10, over, 1)) << x;
  for (int x = 120; x < 129; ++x) EXPECT_TRUE(pixel_is(t, x, 10, {65, 55, 57}, 1)) << x;
  EXPECT_TRUE(pixel_is(t, 19, 10, {20, 40, 60}, 0));
}

// The two triangles of a turned see-through quad share their diagonal: no pixel along it
// is covered twice (a seam) or missed (a crack).
TEST_F(Frame, TurnedSeeThroughQuadsHaveNoSeam) {
  Sprite s = solid_sprite(60, 40, rgba(255, 255, 255), 30, 20);
  canvas.sprite(&s, 0, 200, 200, 1, 1, 33, c_white, 0.5);
  canvas.set_alpha(0.5);
  canvas.set_color(c_white);
  canvas.circle(500, 200, 40);
  auto& t = done();
  for (int y = 190; y <= 210; ++y)
    for (int x = 190; x <= 210; ++x) ASSERT_TRUE(pixel_is(t, x, y, {128, 128, 128}, 1)) << x << ", " << y;
  for (int y = 170; y <= 230; y += 3)
    for (int x = 470; x <= 530; x += 3)
      if ((x - 500) * (x - 500) + (y - 200) * (y - 200) < 30 * 30) {
        ASSERT_TRUE(pixel_is(t, x, y, {128, 128, 128}, 1)) << x << ", " << y;
      }
}

// Whatever the triangles hold (far off, huge, NaN, infinite, flat, texture coordinates out
// of range), the rasterizer writes only inside its clip and never reads past an image.
TEST(Raster, StaysInsideItsClipWhateverTheTriangles) {
  constexpr int W = 64, H = 48;
  constexpr std::uint32_t kGuard = 0x5a5a5a5a;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(W) * H, kGuard);
  Raster r(px.data(), W, H, W, false);
  r.clip(8, 6, 40, 30);
  Image tex = Image::make(3, 2, rgba(200, 10, 10, 130));
  const float odd[] = {0.0f, 0.5f, -3.0f, 31.7f, 70.0f, -1e9f, 1e9f, 3e38f, -3e38f,
                       std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<Vertex> v;
  for (int t = 0; t < 3000; ++t) {
    Vertex q{};
    auto coord = [&] { return next() % 3 == 0 ? odd[next() % 11] : static_cast<float>(next() % 9000) / 100.0f - 10; };
    q.x = coord();
    q.y = coord();
    q.u = coord() / 20;
    q.v = coord() / 20;
    q.r = static_cast<std::uint8_t>(next());
    q.a = static_cast<std::uint8_t>(next());
    v.push_back(q);
  }
  // Quads too: the upright ones take their own path.
  for (int k = 0; k + 6 <= 600; k += 6) {
    Vertex* a = &v[static_cast<std::size_t>(k)];
    a[1].y = a[0].y;
    a[2].x = a[1].x;
    a[3] = a[0];
    a[4] = a[2];
    a[5].x = a[0].x;
    a[5].y = a[2].y;
  }
  for (Blend b : {Blend::Normal, Blend::Add, Blend::Brighten, Blend::Multiply}) {
    r.triangles(v.data(), static_cast<int>(v.size()), nullptr, b);
    r.triangles(v.data(), static_cast<int>(v.size()), &tex, b);
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x < 8 || x >= 48 || y < 6 || y >= 36) {
        ASSERT_EQ(px[static_cast<std::size_t>(y) * W + x], kGuard) << x << ", " << y;
      }
}

// A magnified image is smooth between its texels, and a see-through edge keeps its colour
// as it fades (no dark fringe from the clear texels beside it).
TEST_F(Frame, MagnifiedImagesBlendBetweenTexels) {
  Sprite ramp = solid_sprite(2, 2, 0);
  ramp.sheet.at(0, 0) = ramp.sheet.at(0, 1) = rgba(0, 0, 0);
  ramp.sheet.at(1, 0) = ramp.sheet.at(1, 1) = rgba(255, 255, 255);
  Sprite edge = ramp;
  edge.sheet.at(0, 0) = edge.sheet.at(0, 1) = rgba(255, 0, 0);
  edge.sheet.at(1, 0) = edge.sheet.at(1, 1) = rgba(0, 0, 0, 0);
  canvas.set_color(make_color_rgb(0, 0, 255));
  canvas.rect(0, 0, 300, 100);
  canvas.sprite(&ramp, 0, 10, 10, 20, 20);  // 40 x 40
  canvas.sprite(&edge, 0, 100, 10, 20, 20);
  auto& t = done();
  int last = -1;
  for (int x = 10; x < 50; ++x) {
    int r = px_r(t.pixel(x, 30));
    EXPECT_GE(r, last) << x;
    last = r;
  }
  EXPECT_LT(px_r(t.pixel(12, 30)), 10);
  EXPECT_GT(px_r(t.pixel(47, 30)), 245);
  EXPECT_TRUE(pixel_is(t, 30, 30, {128, 128, 128}, 12));
  // Halfway across the edge sprite: red over the blue at about half strength, never dark.
  Rgb mid = rgb_of(t.pixel(120, 30));
  EXPECT_GT(mid.r, 90);
  EXPECT_GT(mid.b, 90);
  EXPECT_GT(mid.r + mid.b, 230);
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// The quick paths for upright quads (a texel a pixel, scaled, flipped, a quarter turned)
// give the very pixels the triangles give, in every blend. Drawn once as a quad (which
// the rasterizer recognises) and once as its two triangles apart (which it cannot).
TEST(Raster, UprightQuadsComeOutAsTheirTriangles) {
  constexpr int W = 96, H = 80;
  Image tex = Image::make(13, 7);
  // Colours of every strength, a third of them clear.
  fill_from(tex, 99, [](std::uint32_t n) { return n >> 8 & 1 ? n : 0; });
  struct Case {
    double angle, xscale, yscale, x, y;
  };
  const Case cases[] = {
      {90, 1, 1, 40, 30},     {180, 1, 1, 40, 30},   {270, 1, 1, 40.5, 30.25}, {0, -1, 1, 40, 30},
      {0, 1, -1, 40.3, 29.8}, {90, -1, 1, 40, 30},   {90, 2, 3, 41, 28},       {270, 0.5, 1.5, 40.25, 30},
      {90, 4, 4, 30, 20},     {0, 2, 0.5, 33, 37},   {270, -2.5, 1, 60, 44},   {0, 1, 1, 70.5, 70.5},
  };
  for (const Case& c : cases)
    for (Blend b : {Blend::Normal, Blend::Add, Blend::Multiply})
      for (std::uint32_t tint : {rgba(255, 255, 255, 255), rgba(200, 120, 40, 77)})
        for (bool bgra : {true, false}) {
        std::vector<std::uint32_t> quad(W * H, rgba(30, 60, 90, 200)), apart = quad;
        Raster rq(quad.data(), W, H, W, bgra), ra(apart.data(), W, H, W, bgra);
        // The corners as the Canvas lays out a sprite: scaled about (6, 3), then turned.
        const double cs = std::cos(c.angle * M_PI / 180), sn = std::sin(c.angle * M_PI / 180);
        const double lx[4] = {-6, 7, 7, -6}, ly[4] = {-3, -3, 4, 4};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        Vertex corner[4];
        for (int k = 0; k < 4; ++k) {
          const double px = lx[k] * c.xscale, py = ly[k] * c.yscale;
          const double rx = std::round((px * cs + py * sn) * 1e6) / 1e6, ry = std::round((-px * sn + py * cs) * 1e6) / 1e6;
          corner[k] = Vertex{static_cast<float>(c.x + rx), static_cast<float>(c.y + ry), px_r(tint), px_g(tint),
                             px_b(tint), px_a(tint), us[k], vs[k]};
        }
        const Vertex v[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        rq.triangles(v, 6, &tex, b);
        ra.triangles(v, 3, &tex, b);
        ra.triangles(v + 3, 3, &tex, b);
        const bool magnified = c.angle == 0 && std::fabs(c.xscale) > 1.05 && std::fabs(c.yscale) > 1.05;
        if (magnified) continue;  // sampled between texels, which the triangles do not do
        int wrong = 0;
        for (std::size_t i = 0; i < quad.size(); ++i) wrong += quad[i] != apart[i];
        EXPECT_EQ(wrong, 0) << "angle " << c.angle << " scale " << c.xscale << " x " << c.yscale << " at " << c.x
                            << ", " << c.y << " blend " << static_cast<int>(b) << " tint " << std::hex << tint
                            << (bgra ? " B, G, R" : " R, G, B");
      }
}

// A turned image takes, in each pixel, the texel its position reaches stepped along the row
// one pixel after another; the rasterizer finds a row's texels at once where that gives the
// same ones. Drawn a column at a time (a clip one to three pixels wide: stepped to each
// pixel) and whole, turned and slanted images, at angles, scales and places where rows
// reach the sheet's edges, tinted or not, in both byte orders, come out the same.
TEST(Raster, TurnedImagesTakeTheTexelsOfPixelByPixelSteps) {
  constexpr int W = 120, H = 100;
  Image tex = Image::make(37, 23);
  // Every texel its own, a quarter clear.
  fill_from(tex, 7, [](std::uint32_t n) { return n >> 9 & 3 ? n | 0x01000000u : 0; });
  struct Case {
    double angle, scale, x, y;
  };
  const Case cases[] = {{30, 1, 60, 50},      {45, 1, 60.5, 50.5},    {89.999, 2, 60, 50}, {90.001, 1.5, 60.25, 49.75},
                        {135, 0.5, 61, 49},   {200, 2.75, 60, 50},    {1e-4, 3, 59.5, 50}, {-30, 1.25, 60.5, 50.5},
                        {123.4, 4, 57, 52.5}, {300, 0.8, 0.3, 99.9}};
  // Slanted (level top and bottom, sides leaning): a row's positions step a tenth, three
  // tenths, a third of a texel a pixel, and the rows run on past the picture's edges.
  struct Slant {
    float x0, width, shift, rows;
  };
  const Slant slants[] = {{10.5f, 370, 7, 90}, {0.5f, 123.33333f, 31, 60}, {20.5f, 111, 3, 80}};
  const int all = static_cast<int>(std::size(cases) + std::size(slants));
  for (int which = 0; which < all; ++which)
    for (std::uint32_t tint : {rgba(255, 255, 255, 255), rgba(200, 120, 40, 128)})
      for (bool bgra : {true, false}) {
        std::vector<std::uint32_t> whole(W * H, rgba(30, 60, 90, 255)), stepped = whole;
        Raster rw(whole.data(), W, H, W, bgra), rs(stepped.data(), W, H, W, bgra);
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        Vertex corner[4];
        const Case c = which < static_cast<int>(std::size(cases)) ? cases[which] : Case{0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          float x = 0, y = 0;
          if (which < static_cast<int>(std::size(cases))) {
            const double cs = std::cos(c.angle * M_PI / 180), sn = std::sin(c.angle * M_PI / 180);
            const double lx[4] = {-18.5, 18.5, 18.5, -18.5}, ly[4] = {-11.5, -11.5, 11.5, 11.5};
            const double px = lx[k] * c.scale, py = ly[k] * c.scale;
            x = static_cast<float>(c.x + px * cs + py * sn);
            y = static_cast<float>(c.y - px * sn + py * cs);
          } else {
            const Slant& sl = slants[static_cast<std::size_t>(which) - std::size(cases)];
            const float xs[4] = {sl.x0, sl.x0 + sl.width, sl.x0 + sl.width + sl.shift, sl.x0 + sl.shift};
            x = xs[k];
            y = k < 2 ? 5.0f : 5.0f + sl.rows;
          }
          corner[k] = Vertex{x, y, px_r(tint), px_g(tint), px_b(tint), px_a(tint), us[k], vs[k]};
        }
        const Vertex v[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        rw.triangles(v, 6, &tex, Blend::Normal);
        for (int x = 0; x < W;) {
          const int w = 1 + x % 3;
          rs.clip(x, 0, w, H);
          rs.triangles(v, 6, &tex, Blend::Normal);
          x += w;
        }
        int wrong = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) wrong += whole[i] != stepped[i];
        EXPECT_EQ(wrong, 0) << "case " << which << ": angle " << c.angle << " scale " << c.scale << " at " << c.x << ", "
                            << c.y << " tint " << std::hex << tint << (bgra ? " B, G, R" : " R, G, B");
      }
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// A screen whose still part lies under light that changes all over every frame (the
// menu's grain): the window keeps the still part's picture and the light of each way the
// grain is drawn, then adds the light and the fill over it in one pass, and every frame
// still comes out exactly as drawn whole: light in grey and in colour, a tile half off the
// screen, flat light (a line, a tinted strip), a fill over part of the width or all of it.
TEST(PartialDrawing, KeptPicturesAndLightGiveTheSamePixels) {
  Sprite noise = solid_sprite(128, 128, 0, 64, 64);
  noise.frames = 2;
  noise.sheet = Image::make(256, 128);
  fill_from(noise.sheet, 7, [](std::uint32_t n) {
    return (n >> 9) % 3 ? rgba(255, 255, 255, static_cast<std::uint8_t>(n >> 24)) : 0u;
  });
  noise.sheet.at(3, 3) = rgba(255, 0, 40, 255);  // one coloured texel: light kept in colour
  Sprite panel = arrow_sprite();
  auto scene = [&](Canvas& c, int step) {
    c.begin_frame();
    c.clear(Color{40, 60, 90});
    c.sprite(&panel, 0, 100, 100, 6, 6);
    c.set_blend(Blend::Add);
    const int pick = (step * 7) % 8, other = (step * 3 + 1) % 8;
    for (int i = 0; i < 3; ++i)
      c.sprite(&noise, pick % 2, 64 + 128 * i + 0.25, 64, 1, 1, 90.0 * (pick / 2), c_white, 0.3);
    c.sprite(&noise, pick % 2, kScreenWidth - 30, 300, 1, 1, 90.0 * (pick / 2), c_white, 0.3);
    c.sprite(&noise, other % 2, 400, 240, 5, 5, 90.0 * (other / 2), c_white, 0.5);
    c.set_color(c_white);
    c.set_alpha(0.2);
    c.line(0, 50 + step, kScreenWidth, 50 + step);
    if (step % 3 == 1) {
      c.set_color(Color{200, 40, 0});
      c.rect(30, 100, 500, 140);
    }
    c.set_blend(Blend::Normal);
    c.set_color(c_black);
    c.set_alpha(0.01 * step);
    if (step % 2)
      c.rect(0, 0, kScreenWidth, kScreenHeight);
    else
      c.rect(101, 0, 697, kScreenHeight);
    c.end_frame();
  };
  expect_drawn_in_part_as_whole(scene, 40);
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// A sprite moved by a hair draws again where it was but changes no pixel: no region is
// handed on to be shown. Moved by a pixel, its region is.
TEST(PartialDrawing, RegionsThatCameOutTheSameAreNotShown) {
  Sprite s = solid_sprite(20, 20, rgba(200, 30, 30));
  SoftwareTarget t;
  ASSERT_TRUE(t.ok());
  t.sdl_backend().set_partial(true);
  std::vector<std::vector<SDL_Rect>> shown;
  t.sdl_backend().on_drawn([&](const std::vector<SDL_Rect>& r) { shown.push_back(r); });
  Canvas c(t.backend());
  for (double x : {100.0, 100.1, 100.2, 101.2}) {
    c.begin_frame();
    c.clear(c_black);
    c.sprite(&s, 0, x, 50);
    c.end_frame();
  }
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[1].empty());
  EXPECT_TRUE(shown[2].empty());
  EXPECT_FALSE(shown[3].empty());
  EXPECT_EQ(px_r(t.pixel(120, 60)), 200);  // the sprite's new last column
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// A small sprite bobbing in front of still layers is drawn again from a kept picture of
// what lies under it: that picture must follow whatever changes beneath it, a layer
// sliding under the spot, a shape that comes or goes before it, a layer whose pixels change.
TEST(PartialDrawing, SpotsFollowWhatChangesUnderThem) {
  Sprite bob = arrow_sprite();
  Image sky = Image::make(800, 480, rgba(60, 90, 200));
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) sky.at(x, y) = rgba(60 + x % 50, 90 + y % 70, 200);
  Sprite cloud = solid_sprite(60, 30, rgba(240, 240, 250, 180));
  Sprite dot = solid_sprite(12, 12, rgba(250, 40, 40, 220));
  auto scene = [&](Canvas& c, int step) {
    c.begin_frame();
    c.clear(c_black);
    c.image(&sky, 0, 0, 800, 480);
    // Slides under the spot now and then, by whole pixels and by less.
    c.sprite(&cloud, 0, 150 + (step / 8) * 9.5, 180);
    // Comes and goes, away from the spot (in frames where nothing else changes) or under it.
    if ((step >= 21 && step < 23) || (step >= 26 && step < 28)) c.sprite(&dot, 0, step < 23 ? 500 : 205, 205);
    c.set_color(Color{30, 120, 40});
    c.set_alpha(0.5);
    c.rect(0, 190, 800, 480);
    c.set_alpha(1);
    c.set_color(c_white);
    c.sprite(&bob, 0, 200, 200 + 3 * (step % 2), 1, 1, 0);  // the spot's own change, every frame
    c.set_alpha(0.6);
    c.rect(0, 440, 800, 480);  // a panel in front of it all
    c.set_alpha(1);
    c.end_frame();
  };
  expect_drawn_in_part_as_whole(scene, 40, [&](int step) {
    if (step == 30) {
      for (int x = 190; x < 230; ++x) sky.at(x, 205) = rgba(255, 255, 0);
      sky.touch(190, 205, 230, 206);
    }
  });
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// What a Canvas hands its backend, vertex by vertex.
struct Captured final : RenderBackend {
  std::vector<Vertex> v;
  void begin_frame() override { v.clear(); }
  void clear(Color) override {}
  void triangles(const Vertex* p, int count, const Image*, Blend) override { v.insert(v.end(), p, p + count); }
};

// A text that only moved takes its kept shape and is placed again: to the bit where a
// text laid out afresh there lies, plain (on whole pixels), scaled and turned, under a
// shaken and rolled view, in colours that run across its box.
TEST(TextRuns, AMovedTextLiesWhereItWouldLaidOutAfresh) {
  Font font = dejavu(14);
  ASSERT_GT(font.atlas.w, 0);
  struct Case {
    double xscale, yscale, angle, view_x, view_roll;
    VAlign valign;
  };
  const Case cases[] = {{1, 1, 0, 0, 0, VAlign::Top},      {1, 1, 0, 3.3, 1, VAlign::Middle},
                        {1.5, 0.75, 0, 0, 0, VAlign::Top}, {1, 1, 30, 0.5, 0, VAlign::Bottom}};
  for (const Case& c : cases) {
    auto draw = [&](Canvas& canvas, double x, double y) {
      canvas.begin_frame();
      canvas.set_font(&font);
      canvas.set_view(c.view_x, 0, c.view_roll);
      canvas.set_halign(HAlign::Center);
      canvas.set_valign(c.valign);
      canvas.text_colored(x, y, "Thank you\nfor playing!", c_red, c_white, c_white, c_red, 0.9, c.xscale, c.yscale,
                          c.angle);
      canvas.end_frame();
    };
    Captured moved, afresh;
    Canvas a(moved), b(afresh);
    draw(a, 400.25, 300.6);
    draw(a, 400.25, 299.6);  // a pixel up
    draw(a, 391.5, 120.2);   // and far off
    draw(b, 391.5, 120.2);
    ASSERT_FALSE(moved.v.empty());
    ASSERT_EQ(moved.v.size(), afresh.v.size());
    EXPECT_EQ(std::memcmp(moved.v.data(), afresh.v.data(), moved.v.size() * sizeof(Vertex)), 0)
        << "scale " << c.xscale << " x " << c.yscale << ", turned " << c.angle;
  }
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// Lines of text rising a pixel a frame (the credits) are drawn from a kept picture of
// each line once it has been seen: every frame must still come out exactly as the glyphs
// drawn one by one give it, where neighbouring glyphs' edges overlap, in one colour and in
// a gradient, see-through, half off the picture's top, over a picture that differs from
// pixel to pixel, with a band multiplied over them, and when a line is added to the run.
TEST(PartialDrawing, KeptLinesOfTextGiveTheSamePixels) {
  Font font = dejavu(17);
  const Image sky = busy_sky(7);
  Image band = Image::make(8, 8, rgba(180, 180, 180));
  auto scene = [&](Canvas& c, int step) {
    c.begin_frame();
    c.clear(c_black);
    c.image(&sky, 0, 0, 800, 480);
    c.set_font(&font);
    c.set_halign(HAlign::Center);
    const double y = 30 - step;  // the first line leaves through the top
    c.text_colored(400, y, "Thank you for playing! Ty fi AV rt ff WAVY", c_white, c_white, c_white, c_white, 1);
    c.text_colored(400, y + 20, "Tanks, turns and tactics: fyi, 'quoted'", Color{255, 0, 0}, Color{255, 0, 0},
                   c_white, c_white, 1);
    c.text_colored(400, y + 40, "half there", c_white, c_white, c_white, c_white, 0.6);
    // Two words whose glyphs overlap in a few pixels.
    c.text_colored(380, y + 60, "Wow", c_white, c_white, c_white, c_white, 0.9);
    c.text_colored(401, y + 62, "Wow", Color{0, 255, 0}, Color{0, 255, 0}, c_white, c_white, 0.9);
    if (step >= 12) c.text_colored(400, y + 80 + (step >= 18 ? 3 : 0), "A line that came later", c_white, c_white,
                                   c_white, c_white, 1);
    c.set_blend(Blend::Multiply);
    c.image(&band, 0, 0, 800, 24);
    c.set_blend(Blend::Normal);
    c.end_frame();
  };
  expect_drawn_in_part_as_whole(scene, 30);
}

}  // namespace
}  // namespace korv::platform

namespace korv::platform {
namespace {

// Lines of uneven widths rising a pixel a frame one just above the other, and a see-through
// square crossing them: each line is drawn again in a region of its own width (the regions
// overlap, and a pixel in two comes out the same from either), not in one box as wide as the
// widest, and every frame comes out as it would drawn whole.
TEST(PartialDrawing, RegionsFitLinesOfUnevenWidths) {
  Font font = dejavu(17);
  const Image sky = busy_sky(5);
  auto scene = [&](Canvas& c, int step) {
    c.begin_frame();
    c.clear(c_black);
    c.image(&sky, 0, 0, 800, 480);
    c.set_font(&font);
    c.set_halign(HAlign::Center);
    c.set_color(c_white);
    const double y = 300 - step;
    c.text(400, y, "How to play");
    c.text(400, y + 20, "Two tanks take turns in a duel on a hillside, far apart.");
    c.text(400, y + 40, "Aim");
    c.set_alpha(0.5);
    c.set_color(c_yellow);
    c.rect(330 + 4 * step, 290, 360 + 4 * step, 350);
    c.set_alpha(1);
    c.set_halign(HAlign::Left);
    c.end_frame();
  };
  expect_drawn_in_part_as_whole(scene, 12);

  SoftwareTarget t;
  ASSERT_TRUE(t.ok());
  t.sdl_backend().set_partial(true);
  long shown = 0, box = 0;
  t.sdl_backend().on_drawn([&](const std::vector<SDL_Rect>& rs) {
    if (rs.empty()) return;
    SDL_Rect all = rs[0];
    for (const SDL_Rect& r : rs) {
      shown += static_cast<long>(r.w) * r.h;
      SDL_UnionRect(&all, &r, &all);
    }
    box += static_cast<long>(all.w) * all.h;
  });
  Canvas c(t.backend());
  scene(c, 0);  // drawn whole
  shown = box = 0;
  for (int step = 1; step < 6; ++step) scene(c, step);
  ASSERT_GT(box, 0);
  EXPECT_LT(shown * 10, box * 7) << "the short lines took the long one's width";
}

}  // namespace
}  // namespace korv::platform
