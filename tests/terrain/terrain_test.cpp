// The hillside: generation limits, height and slope queries, the crater board and digging.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_game.h"
#include "terrain/display.h"
#include "terrain/ground.h"
#include "terrain/hillside_art.h"

using namespace korv;

namespace {

// A backend whose pictures are looked at: the hillside paints for it (it draws nothing).
struct Seen final : RenderBackend {
  void clear(Color) override {}
  void triangles(const Vertex*, int, const Image*, Blend) override {}
};

// A terrain with its board, and posters to dig with.
struct Field {
  Field() : t(5) {
    t.canvas.set_backend(seen);
    t->create<Settings>(0, 0);
    land = t->create<ground>(0, 0);
    board = t->first<display>();
  }
  haritaa* poster(double x, double y, double r, double f) {
    auto* p = t->create<haritaa>(x, y);  // posts r 40, f 9; re-post with the wanted values
    ground_reset(*p, *p);
    p->alarm[0] = -1;  // stays until released
    p->r = r;
    p->f = f;
    p->bullet = 0;
    ground_hit(*p, *p);
    return p;
  }
  void flat(double y) { land->h.fill(y); }
  Seen seen;
  korv::testing::TestGame t;
  ground* land;
  display* board;
};

}  // namespace

TEST(Terrain, EveryLandStaysWithinItsLimits) {
  for (int type = 1; type <= 8; ++type) {
    for (int seed = 1; seed <= 40; ++seed) {
      Field f;
      f.t->rng().seed(static_cast<std::uint64_t>(seed * 31 + type));
      f.land->generate(type);
      for (double h : f.land->h) {
        ASSERT_GE(h, f.land->maxy) << "land " << type;
        ASSERT_LE(h, f.land->miny) << "land " << type;
      }
      if (type == 2) {
        EXPECT_GE(f.land->h[0], 290);
        EXPECT_LT(f.land->h[0], 310);
      }
    }
  }
  Field f;
  EXPECT_EQ(f.land->land, 2);  // the land type Settings holds
  EXPECT_EQ(f.land->miny, 460);
}

TEST(Terrain, HeightIsExactAtSamplesAndContinuousBetween) {
  Field f;
  const Game& g = *f.t;
  for (int k = 0; k < 80; ++k) {
    EXPECT_DOUBLE_EQ(find_ground(g, 10.0 * k), f.land->h[static_cast<std::size_t>(k)]);
    EXPECT_NEAR(find_ground(g, 10.0 * k + 10 - 1e-9), f.land->h[static_cast<std::size_t>(k) + 1], 1e-6);
    EXPECT_NEAR(find_ground(g, 10.0 * k + 5),
                (f.land->h[static_cast<std::size_t>(k)] + f.land->h[static_cast<std::size_t>(k) + 1]) / 2, 1e-9);
  }
  EXPECT_EQ(find_ground(g, -30), f.land->h[0]);
  EXPECT_EQ(find_ground(g, 800), f.land->h[80]);
  EXPECT_EQ(find_ground(g, 5000), f.land->h[80]);
  EXPECT_EQ(find_ground(g, std::nan("")), f.land->h[0]);
}

TEST(Terrain, SlopeRisesWhereTheHillClimbsToTheRight) {
  Field f;
  f.flat(300);
  f.land->h[79] = 300;
  f.land->h[80] = 290;  // higher on the right
  EXPECT_DOUBLE_EQ(find_slope(*f.t, 795), 1.0);
  EXPECT_DOUBLE_EQ(find_slope(*f.t, 799.9), 1.0);
  EXPECT_EQ(find_slope(*f.t, 800), 0);
  EXPECT_EQ(find_slope(*f.t, -1), 0);
  EXPECT_EQ(find_slope(*f.t, 400), 0);
}

TEST(Terrain, ACraterConvergesToItsHalfCircleAndNeverPassesIt) {
  Field f;
  f.flat(300);
  const double cx = 400, cy = 300, R = 40;
  f.poster(cx, cy, R, 9);
  double prev_centre = 300;
  for (int frame = 0; frame < 400; ++frame) {
    f.land->deform();
    for (int i = 0; i < kSamples; ++i) {
      const double e = std::fabs(10.0 * i - cx);
      const double floor = e <= R ? cy + std::sqrt(R * R - e * e) : 300;
      ASSERT_LE(f.land->h[static_cast<std::size_t>(i)], floor + 1e-9) << "sample " << i << " frame " << frame;
    }
    // Straight under the centre 1/14.5 of the remaining gap closes each frame.
    const double centre = f.land->h[40];
    EXPECT_NEAR(cy + R - centre, (cy + R - prev_centre) * (1 - 1 / 14.5), 1e-9);
    prev_centre = centre;
  }
  for (int i = 36; i <= 44; ++i) {
    const double e = std::fabs(10.0 * i - cx);
    EXPECT_NEAR(f.land->h[static_cast<std::size_t>(i)], cy + std::sqrt(R * R - e * e), 0.05) << i;
  }
  EXPECT_EQ(f.land->h[30], 300);  // outside the radius nothing moves
}

TEST(Terrain, ACentreBelowTheSurfaceSinksItEvenlyFirst) {
  Field f;
  f.flat(300);
  f.poster(400, 320, 20, 0);  // flex 0: k = 1
  f.land->deform();
  // Above the centre: sinks by R - e in one frame (to 320 straight over it).
  EXPECT_DOUBLE_EQ(f.land->h[40], 320);
  EXPECT_DOUBLE_EQ(f.land->h[41], 310);
  f.land->deform();
  // Level with the centre: the distance rule puts it on the circle at once.
  EXPECT_DOUBLE_EQ(f.land->h[40], 340);
}

TEST(Terrain, TheEleventhCraterIsDroppedAndReleasesAreHarmless) {
  Field f;
  std::vector<haritaa*> p;
  for (int i = 0; i < 10; ++i) p.push_back(f.poster(50.0 + i * 60, 300, 20, 5));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)]->bullet, i + 1);
  haritaa* eleventh = f.poster(700, 300, 20, 5);
  EXPECT_EQ(eleventh->bullet, 0);
  ground_reset(*eleventh, *eleventh);
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(f.board->slot[static_cast<std::size_t>(s)].active, 1);
  // Releasing twice frees one slot only; the next request takes that slot.
  ground_reset(*p[3], *p[3]);
  ground_reset(*p[3], *p[3]);
  EXPECT_EQ(f.board->slot[4].active, 0);
  EXPECT_EQ(f.board->slot[5].active, 1);
  EXPECT_EQ(f.board->slot[5].cx, 50.0 + 4 * 60);
  haritaa* next = f.poster(10, 300, 20, 5);
  EXPECT_EQ(next->bullet, 4);
}

TEST(Terrain, AnExplosionInTheAirLeavesTheHillAlone) {
  Field f;
  f.flat(300);
  f.poster(400, 100, 40, 5);
  for (int i = 0; i < 50; ++i) f.land->deform();
  for (double h : f.land->h) EXPECT_EQ(h, 300);
}

TEST(Terrain, DiggingIsPartOfTheUpdateNotOfTheDrawing) {
  // A marker digs once for each of its ten frames (1/14.5 of the gap a frame straight under
  // it), also when no frame is drawn, as when a slow window catches up.
  Field f;
  f.flat(300);
  f.t->create<haritaa>(400, 300);
  for (int i = 0; i < 12; ++i) f.t->frame();
  EXPECT_FALSE(f.t->exists<haritaa>());
  EXPECT_NEAR(f.land->h[40], 340 - 40 * std::pow(1 - 1 / 14.5, 10), 1e-9);
}

TEST(Terrain, TheMarkerDigsForTenFramesThenGoes) {
  Field f;
  f.flat(300);
  f.t->create<haritaa>(400, 300);
  f.t.step(9);
  EXPECT_TRUE(f.t->exists<haritaa>());
  EXPECT_EQ(f.board->slot[1].active, 1);
  f.t.step(1);
  EXPECT_FALSE(f.t->exists<haritaa>());
  EXPECT_EQ(f.board->slot[1].active, 0);
  EXPECT_GT(f.land->h[40], 300);
}

TEST(Terrain, RepaintingTheDugColumnsGivesTheWholePicture) {
  // A crater in the middle and changes at both ends, whose columns reach past the screen.
  Field f;
  for (int i = 0; i < kSamples; ++i) f.land->h[static_cast<std::size_t>(i)] = 300 + 40 * std::sin(i * 0.3);
  f.t.step();
  const Image& patched = f.land->layer();
  for (int i = 38; i <= 45; ++i) f.land->h[static_cast<std::size_t>(i)] += 25;
  std::vector<std::uint32_t> before;
  for (const Image& s : f.land->strips()) before.push_back(s.version);
  f.t.step();
  // Columns 370..460 of the screen lie in strips 5 to 7 (from x -12, 64 px each); only
  // their pictures change.
  ASSERT_EQ(f.land->strips().size(), 13u);
  for (std::size_t i = 0; i < 13; ++i)
    EXPECT_EQ(f.land->strips()[i].version != before[i], i >= 5 && i <= 7) << "strip " << i;
  f.land->h[0] -= 12;
  f.land->h[81] -= 10;
  f.t.step();
  Image whole;
  paint_hillside(whole, f.land->h, make_color_rgb(0, 100, 0));
  ASSERT_EQ(patched.px.size(), whole.px.size());
  EXPECT_TRUE(patched.px == whole.px);
  for (std::size_t i = 0; i < 13; ++i) {
    const Image& s = f.land->strips()[i];
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < s.w; x += 5)
        ASSERT_EQ(s.at(x, y), whole.at(static_cast<int>(i) * 64 + x, y)) << "strip " << i;
  }
  // Frames no one sees (a match caught up) paint nothing; the next one seen paints every
  // column changed meanwhile.
  NullBackend unseen;
  f.t.canvas.set_backend(unseen);
  const std::uint32_t painted = f.land->strips()[6].version;
  for (int i = 20; i <= 60; i += 20) {
    f.land->h[static_cast<std::size_t>(i)] += 15;
    f.t.step();
  }
  EXPECT_EQ(f.land->strips()[6].version, painted);
  f.t.canvas.set_backend(f.seen);
  f.t.step();
  paint_hillside(whole, f.land->h, make_color_rgb(0, 100, 0));
  EXPECT_TRUE(patched.px == whole.px);
  const int c = kHillBleed;  // layer column of screen x 0
  EXPECT_NE(px_a(whole.at(c + 420, 330)), 0);  // dug ground still there below the crater floor
  EXPECT_EQ(px_a(whole.at(c + 420, 250)), 0);  // sky above
  EXPECT_EQ(px_a(whole.at(0, 286)), 0);        // left of the screen the raised h(0) goes on
  EXPECT_NE(px_a(whole.at(0, 290)), 0);
}
