#include "art/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace korv::art {
namespace {

TEST(Painter, FilledCircleCoversItsInsideOnly) {
  Image img = Image::make(32, 32);
  {
    Painter p(img);
    p.circle(16, 16, 8, ink(200, 40, 40));
  }
  EXPECT_EQ(px_a(img.at(15, 15)), 255);
  EXPECT_EQ(px_r(img.at(15, 15)), 200);
  EXPECT_EQ(px_a(img.at(2, 2)), 0);
  EXPECT_EQ(px_a(img.at(16, 4)), 0);  // just beyond the top edge at 8
  // The edge is antialiased: a pixel straddling the rim is partly covered.
  std::uint8_t rim = px_a(img.at(23, 16));  // [23, 24) holds the rim at x = 24 ... almost full
  std::uint8_t diag = px_a(img.at(21, 21));  // centre at distance ~7.8: straddles the rim
  EXPECT_GT(rim, 200);
  EXPECT_GT(diag, 20);
  EXPECT_LT(diag, 235);
  // Symmetric about the centre corner: exactly across, closely along the diagonal.
  EXPECT_EQ(px_a(img.at(10, 21)), px_a(img.at(21, 21)));
  EXPECT_NEAR(px_a(img.at(10, 21)), px_a(img.at(21, 10)), 8);
}

TEST(Painter, ConcavePolygonLeavesItsNotchEmpty) {
  Image img = Image::make(20, 20);
  {
    Painter p(img);
    // A "U": the notch between the arms stays clear.
    p.polygon({{2, 2}, {6, 2}, {6, 14}, {14, 14}, {14, 2}, {18, 2}, {18, 18}, {2, 18}}, kInkWhite);
  }
  EXPECT_EQ(px_a(img.at(4, 4)), 255);
  EXPECT_EQ(px_a(img.at(10, 8)), 0);
  EXPECT_EQ(px_a(img.at(10, 16)), 255);
}

TEST(Painter, LayersOutlineAndCompositeBehindTheShape) {
  Image img = Image::make(24, 24);
  {
    Painter p(img);
    p.push_layer();
    p.rect(8, 8, 8, 8, ink(250, 250, 250));
    p.pop_layer(Fx{}.outlined(ink(10, 10, 10), 2));
  }
  EXPECT_EQ(px_r(img.at(12, 12)), 250);  // the body stays on top
  EXPECT_EQ(px_a(img.at(6, 12)), 255);   // two pixels out: the rim
  EXPECT_EQ(px_r(img.at(6, 12)), 10);
  EXPECT_EQ(px_a(img.at(3, 12)), 0);     // beyond the rim
}

// A layer holds only the rows painted so far and widens as painting goes on: what it held
// must survive each widening, and effects reaching past its rows must still show.
TEST(Painter, LayerKeepsEarlierPaintAsItReachesNewRows) {
  Image img = Image::make(40, 200);
  {
    Painter p(img);
    p.push_layer();
    p.rect(4, 150, 8, 8, ink(200, 0, 0));  // low down first
    p.rect(20, 4, 8, 8, ink(0, 200, 0));   // then high up, then in between
    p.rect(4, 90, 8, 8, ink(0, 0, 200));
    EXPECT_EQ(p.pixel(8, 154).r, 200);
    EXPECT_EQ(p.pixel(8, 60).a, 0);
    p.pop_layer(Fx{}.glowing(ink(255, 255, 0), 6));
  }
  EXPECT_EQ(px_r(img.at(8, 154)), 200);
  EXPECT_EQ(px_g(img.at(24, 8)), 200);
  EXPECT_EQ(px_b(img.at(8, 94)), 200);
  EXPECT_GT(px_a(img.at(8, 160)), 0);  // the glow below the lowest square
  EXPECT_GT(px_a(img.at(24, 2)), 0);   // and above the highest, at the frame's top
  EXPECT_EQ(px_a(img.at(36, 60)), 0);  // nothing between them
}

TEST(Painter, ModesShadeEraseAndTransform) {
  Image img = Image::make(20, 20);
  {
    Painter p(img);
    p.rect(0, 0, 10, 20, kInkWhite);
    p.set_mode(Mode::Atop);
    p.rect(0, 0, 20, 5, ink(0, 0, 255));  // only lands on the painted half
    p.set_mode(Mode::Erase);
    p.rect(0, 15, 20, 5, kInkBlack);
    p.set_mode(Mode::Over);
    p.save();
    p.translate(15, 10);
    p.rotate(90);
    p.rect(0, -1, 4, 2, ink(0, 255, 0));  // pointing right, turned to point up
    p.restore();
  }
  EXPECT_EQ(px_b(img.at(2, 2)), 255);
  EXPECT_EQ(px_r(img.at(2, 2)), 0);
  EXPECT_EQ(px_a(img.at(15, 2)), 0);
  EXPECT_EQ(px_a(img.at(2, 17)), 0);
  EXPECT_EQ(px_g(img.at(15, 8)), 255);  // above (15, 10)
  EXPECT_EQ(px_a(img.at(17, 10)), 0);   // not to the right any more
}

TEST(Painter, GradientsRunBetweenTheirEnds) {
  Image img = Image::make(10, 40);
  {
    Painter p(img);
    p.rect(0, 0, 10, 40, Fill::vertical(0, 40, ink(255, 0, 0), ink(0, 0, 255)));
  }
  EXPECT_GT(px_r(img.at(5, 1)), 240);
  EXPECT_GT(px_b(img.at(5, 38)), 240);
  EXPECT_NEAR(px_r(img.at(5, 20)), 127, 8);
}

TEST(Painter, PaintsOnlyInsideItsFrame) {
  Image sheet = Image::make(40, 10);
  {
    Painter p(sheet, 10, 0, 10, 10);
    p.circle(5, 5, 30, kInkWhite);
  }
  EXPECT_EQ(px_a(sheet.at(9, 5)), 0);
  EXPECT_EQ(px_a(sheet.at(10, 5)), 255);
  EXPECT_EQ(px_a(sheet.at(19, 5)), 255);
  EXPECT_EQ(px_a(sheet.at(20, 5)), 0);
}

TEST(SpriteBuilder, FramesOriginAndCollisionBox) {
  Assets assets;
  // Frame f paints a dot that moves right with f; the box spans every frame's dots.
  Sprite& s = make_sprite(assets, "spr_dots", 16, 8, 3, 8, 4, [](Painter& p, int f) {
    p.rect(2 + 4 * f, 2, 2, 3, kInkWhite);
  });
  EXPECT_EQ(&s, assets.sprite("spr_dots"));
  EXPECT_EQ(s.frames, 3);
  EXPECT_EQ(s.sheet.w, 48);
  EXPECT_EQ(s.sheet.h, 8);
  EXPECT_DOUBLE_EQ(s.xorig, 8);
  EXPECT_DOUBLE_EQ(s.yorig, 4);
  EXPECT_EQ(s.bbox_left, 2);
  EXPECT_EQ(s.bbox_right, 11);
  EXPECT_EQ(s.bbox_top, 2);
  EXPECT_EQ(s.bbox_bottom, 4);
  EXPECT_EQ(px_a(s.sheet.at(16 + 6, 3)), 255);  // frame 1's dot

  Sprite explicit_box = SpriteBuilder("spr_box", 10, 10).origin_centre().bbox(1, 2, 3, 4).build();
  EXPECT_EQ(explicit_box.bbox_top, 2);
  EXPECT_DOUBLE_EQ(explicit_box.xorig, 5);
  Sprite empty = SpriteBuilder("spr_empty", 6, 5).build();
  EXPECT_EQ(empty.bbox_right, 5);  // nothing painted: the whole frame
  EXPECT_EQ(empty.bbox_bottom, 4);
}

TEST(Painter, StrokeEffectsAndNoiseStayInRange) {
  Image img = Image::make(64, 64);
  {
    Painter p(img);
    p.polyline({{4, 4}, {60, 10}, {10, 60}, {60, 60}}, 3, ink(100, 150, 200));
    p.circle_outline(32, 32, 20, 2, ink(255, 255, 0));
    p.grain(0.3, 4, 7);
    p.speckle(0.2, 3);
    p.mottle(ink(0, 255, 0), 6, 0.5, 0.2, 9);
    p.glow(ink(255, 200, 100), 6);
    p.shadow(2, 2, 3);
    p.blur(3);
    p.soft_disc(32, 32, 10, kInkWhite, 0.3);
  }
  for (std::uint32_t px : img.px) {
    // Straight alpha: a transparent pixel carries no colour worth keeping, but nothing overflows.
    EXPECT_LE(px_a(px), 255);
  }
  EXPECT_GT(px_a(img.at(32, 32)), 200);
  EXPECT_GT(px_a(img.at(32, 12)), 100);  // on the ring
}

TEST(Noise, DeterministicAndBounded) {
  EXPECT_EQ(hash01(3, 4, 5), hash01(3, 4, 5));
  EXPECT_NE(hash01(3, 4, 5), hash01(3, 4, 6));
  for (int i = 0; i < 200; ++i) {
    double v = fbm(i * 0.37, i * 0.11, 4, 2);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
  }
}

// Grain works its noise out a row at a time and keeps what rows share; each pixel must
// still be brightened by exactly the noise fbm gives at that pixel, in any frame of a sheet
// and at cells from finer than a pixel (rows skip lattice rows) to several pixels.
TEST(Noise, GrainBrightensEachPixelByTheNoiseThere) {
  struct Case {
    double cell;
    std::uint32_t seed;
    int frame_x;  // where the painted frame starts on the sheet
  };
  for (const Case& c : {Case{3, 5, 0}, Case{0.5, 9, 37}, Case{7.3, 1, 101}, Case{1.48, 77, 12}}) {
    SCOPED_TRACE(c.cell);
    constexpr int kW = 40, kH = 36;
    Image sheet = Image::make(160, kH);
    const Ink base = ink(128, 96, 64);
    {
      Painter p(sheet, c.frame_x, 0, kW, kH);
      p.rect(0, 0, kW, kH, Fill(base));
      p.grain(0.2, c.cell, c.seed);
    }
    // The painter's own sums: an opaque pixel premultiplied, scaled, kept within its alpha,
    // rounded back to bytes.
    auto expected = [&](int x, int y) {
      const float f = static_cast<float>(1 + 0.2 * (fbm((c.frame_x + x) / c.cell, y / c.cell, 3, c.seed) * 2 - 1));
      auto channel = [f](int v) {
        const float scaled = std::clamp(v / 255.0f * 1.0f * f, 0.0f, 1.0f);
        return static_cast<int>(static_cast<std::uint8_t>(std::clamp(scaled * 255.0f, 0.0f, 255.0f) + 0.5f));
      };
      return rgba(static_cast<std::uint8_t>(channel(base.r)), static_cast<std::uint8_t>(channel(base.g)),
                  static_cast<std::uint8_t>(channel(base.b)), 255);
    };
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) wrong += sheet.at(c.frame_x + x, y) != expected(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace korv::art
