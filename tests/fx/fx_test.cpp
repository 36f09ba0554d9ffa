/*
 * Checks particle systems, ready-made effects and ribbon trails by their own state and by the
 * triangles they hand to the canvas. The Fx fixture replaces the render backend with a Recorder,
 * which holds the latest frame's vertices and blend modes. Stepping the game both updates and
 * draws, so rec can be read after a step; tg->draw() is called where age 0 matters. Types are
 * addressed by the order in which they were added, and systems that may vanish are looked up again
 * by handle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx/effects.h"
#include "fx/particles.h"
#include "fx/shapes.h"
#include "fx/trail.h"
#include "support/test_game.h"

namespace korv::fx {
namespace {

using korv::testing::TestGame;

// Keeps every triangle the canvas hands over, so a test sees what a frame would show.
struct Recorder final : RenderBackend {
  std::vector<Vertex> verts;
  std::vector<Blend> blends;
  const Image* texture = nullptr;
  void begin_frame() override {
    // Clearing here means the lists describe one frame. The texture pointer is not reset and keeps
    // the value from the last triangles call.
    verts.clear();
    blends.clear();
  }
  void clear(Color) override {}
  void triangles(const Vertex* v, int n, const Image* tex, Blend b) override {
    verts.insert(verts.end(), v, v + n);
    // One entry per call, not per triangle, so the length of blends tells how many batches the
    // frame was drawn in.
    blends.push_back(b);
    texture = tex;
  }
};

struct Fx : ::testing::Test {
  TestGame tg{7};
  Recorder rec;
  void SetUp() override { tg.canvas.set_backend(rec); }
  // The given type becomes number 0 of the new system. A test that adds another one addresses it
  // as 1.
  ParticleSystem* system(const ParticleType& t) {
    auto* s = tg->create<ParticleSystem>(0, 0);
    s->add_type(t);
    return s;
  }
};

// --- bursts and streams ---

struct BurstCase {
  int n, life_min, life_max;
};
class Burst : public Fx, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Burst, MakesNParticlesThatAllDieWithinTheirLifeRange) {
  auto [n, lo, hi] = GetParam();
  auto* s = system(ParticleType{.speed = {0.5, 2}, .direction = {0, 360}, .life = {lo, hi}});
  s->emit(Emitter::box(100, 100, 140, 120), 0, n);
  ASSERT_EQ(s->count(), n);
  for (const Particle& p : s->particles()) {
    EXPECT_GE(p.life, lo);
    EXPECT_LE(p.life, hi);
    EXPECT_TRUE(p.x >= 100 && p.x <= 140 && p.y >= 100 && p.y <= 120);
  }
  // With lives of 5 to 15 this runs 4 frames and the next step 11, which makes 15 in all. With a
  // shortest life of 1 it runs none.
  tg.step(lo - 1);
  EXPECT_EQ(s->count(), n) << "none dies before the shortest life";
  tg.step(hi - lo + 1);
  EXPECT_EQ(s->count(), 0) << "all are gone after the longest life";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Burst,
                         ::testing::Values(BurstCase{1, 5, 5}, BurstCase{10, 5, 15}, BurstCase{300, 100, 300},
                                           BurstCase{50, 1, 1}));

TEST_F(Fx, StreamsEmitTheirRateEveryFrame) {
  struct Case {
    int n, frames;
    double expected, tolerance;
  };
  // A positive n is a count per frame, so 3 over 10 frames gives 30. A negative n is a chance of
  // one in |n| per frame: -4 over 4000 frames averages 1000 and needs a tolerance, while -1 hits
  // each time.
  for (Case c : {Case{3, 10, 30, 0}, Case{1, 25, 25, 0}, Case{-1, 25, 25, 0}, Case{-4, 4000, 1000, 120}}) {
    // The life outlasts the longest run of 4000 frames and the cap is far above the total, so the
    // live count equals the number emitted.
    auto* s = system(ParticleType{.life = {100000, 100000}});
    s->cap = 100000;
    s->stream(Emitter::point(10, 10), 0, c.n);
    tg.step(c.frames);
    EXPECT_NEAR(s->count(), c.expected, c.tolerance) << "n = " << c.n;
    s->destroy();
  }
}

TEST_F(Fx, StoppedStreamAndOneInNBurst) {
  auto* s = system(ParticleType{.life = {1000, 1000}});
  int id = s->stream(Emitter::point(0, 0), 0, 2);
  tg.step(5);
  s->stop(id);
  tg.step(5);
  EXPECT_EQ(s->count(), 10);
  int made = 0;
  for (int i = 0; i < 3000; ++i) {
    // Counting the difference matters in the first round, when the ten particles from the stream
    // are still there. Later rounds start from the cleared system.
    int before = s->count();
    s->emit(0, 0, 0, -3);
    made += s->count() - before;
    s->clear();
  }
  EXPECT_NEAR(made, 1000, 100);
}

TEST_F(Fx, EmissionStopsAtTheCap) {
  auto* s = system(ParticleType{});
  s->cap = 250;
  // A burst that is too large is cut to the room left, not refused: 250 of the 1000 are made.
  s->emit(0, 0, 0, 1000);
  EXPECT_EQ(s->count(), 250);
  s->emit(Emitter::point(0, 0), 5, 10);  // an unknown type makes nothing
  EXPECT_EQ(s->count(), 250);
}

// --- looks over life ---

TEST_F(Fx, ColourAndOpacityRunThroughTheirThreeStepsOverLife) {
  ParticleType t{.shape = Shape::Square, .color = {c_red, c_lime, c_blue}, .alpha = {1, 0.5, 0},
                 .life = {10, 10}};
  struct Case {
    int age;
    Color c;
    int alpha;
  };
  auto* s = system(t);
  s->emit(50, 50, 0);
  int age = 0;
  // The middle step sits at half the life. Age 8 of 10 is therefore 0.6 of the way from the second
  // to the third: the opacity is 0.5 * 0.4 = 0.2, or 51 of 255.
  for (Case c : {Case{0, c_red, 255}, Case{5, c_lime, 128}, Case{8, merge_color(c_lime, c_blue, 0.6), 51}}) {
    tg.step(c.age - age);
    age = c.age;
    tg->draw();
    ASSERT_EQ(rec.verts.size(), 6u) << "one quad";
    const Vertex& v = rec.verts[0];
    EXPECT_EQ((Color{v.r, v.g, v.b}), c.c) << "age " << c.age;
    EXPECT_NEAR(v.a, c.alpha, 1) << "age " << c.age;
  }
  EXPECT_EQ(color_at(t, 1), c_blue);
  EXPECT_DOUBLE_EQ(alpha_at(t, 1), 0);
  EXPECT_EQ(color_at(t, 0.25), merge_color(c_red, c_lime, 0.5));
  EXPECT_DOUBLE_EQ(alpha_at(t, 0.75), 0.25);
}

TEST_F(Fx, TintMultipliesAndAdditiveTypesDrawAdded) {
  auto* s = system(ParticleType{.color = colors(c_white, c_black), .life = {50, 50}});
  s->add_type(ParticleType{.additive = true, .life = {50, 50}});
  s->emit(10, 10, 0, 1, c_orange);
  s->emit(10, 10, 1, 1);
  // Drawn at age 0, while the first type is still white, so multiplying by the tint gives exactly
  // orange. Any later age would mix in the fade to black.
  tg->draw();
  ASSERT_EQ(rec.verts.size(), 12u);
  EXPECT_EQ((Color{rec.verts[0].r, rec.verts[0].g, rec.verts[0].b}), c_orange);
  ASSERT_EQ(rec.blends.size(), 2u);
  EXPECT_EQ(rec.blends[0], Blend::Normal);
  EXPECT_EQ(rec.blends[1], Blend::Add);
  EXPECT_EQ(tg.canvas.blend(), Blend::Normal) << "the canvas's blend is restored";
}

TEST_F(Fx, SizeGrowsAndNeverGoesBelowZero) {
  auto* s = system(ParticleType{.shape = Shape::Square, .size = {1, 1, -0.25}, .life = {20, 20}});
  s->emit(100, 100, 0);
  tg->draw();
  float w0 = std::fabs(rec.verts[1].x - rec.verts[0].x);
  EXPECT_NEAR(w0, kShapeSize, 0.01) << "a built-in shape is 64 px across at size 1";
  // Two frames at -0.25 halve the size to 0.5, so the quad is 32 px wide. After three more the sum
  // would be -0.25, and the size is held at 0 while the particle lives on.
  tg.step(2);
  EXPECT_NEAR(std::fabs(rec.verts[1].x - rec.verts[0].x), w0 / 2, 0.01);
  tg.step(3);
  EXPECT_TRUE(rec.verts.empty()) << "size 0 draws nothing";
  EXPECT_EQ(s->particles()[0].size, 0.f);
}

// --- spread ---

TEST_F(Fx, BellSpreadGathersNearTheCentre) {
  auto* s = system(ParticleType{});
  s->cap = 100000;
  // Returns the share of 4000 particles that fall within r of the centre. The system is cleared
  // first, so the two spreads do not mix.
  auto central = [&](const Emitter& e, double cx, double cy, double r) {
    s->clear();
    s->emit(e, 0, 4000);
    int near = 0;
    for (const Particle& p : s->particles()) {
      // Offsets are divided by the half extent of 50, so a line or ellipse stays within 1. A
      // rectangle's corner reaches the square root of 2, about 1.4142, hence 1.415.
      EXPECT_LE(std::hypot((p.x - cx) / 50, (p.y - cy) / 50), 1.0001 * (e.region == Region::Rectangle ? 1.415 : 1));
      if (std::hypot(p.x - cx, p.y - cy) < r) ++near;
    }
    return near / 4000.0;
  };
  for (Region r : {Region::Line, Region::Ellipse, Region::Rectangle}) {
    // A line gets equal y values and so lies flat through the centre. The other regions span 100
    // px in both directions.
    double y1 = r == Region::Line ? 200 : 150, y2 = r == Region::Line ? 200 : 250;
    double even = central(Emitter{250, y1, 350, y2, r, Spread::Even}, 300, 200, 12.5);
    double bell = central(Emitter{250, y1, 350, y2, r, Spread::Bell}, 300, 200, 12.5);
    EXPECT_GT(bell, even * 1.8) << "region " << static_cast<int>(r) << ": even " << even << ", bell " << bell;
  }
}

// --- motion ---

TEST_F(Fx, GravityPullsAndSpeedSlowsToAStop) {
  auto* s = system(ParticleType{.gravity = 0.1, .life = {100, 100}});
  s->add_type(ParticleType{.speed = {1, 1, -0.25}, .direction = {0, 0}, .life = {100, 100}});
  s->emit(100, 100, 0);
  s->emit(100, 100, 1);
  // Velocity changes before the position does. Gravity therefore adds 0.1 * (1 + ... + 10) = 5.5
  // px, and the slowing particle moves 0.75 + 0.5 + 0.25 = 1.5 px before it stops.
  tg.step(10);
  const Particle* falling = &s->particles()[0];
  const Particle* sliding = &s->particles()[1];
  // Picks the particles by type, so the test does not depend on the order in which the system
  // stores them.
  if (falling->type != 0) std::swap(falling, sliding);
  EXPECT_FLOAT_EQ(falling->x, 100);
  EXPECT_NEAR(falling->y, 100 + 0.1 * 10 * 11 / 2, 1e-3) << "gravity adds to the velocity every frame";
  EXPECT_NEAR(sliding->x, 100 + 0.75 + 0.5 + 0.25, 1e-5) << "speed falls by 0.25 a frame and stops at 0";
  EXPECT_FLOAT_EQ(sliding->y, 100);
}

TEST_F(Fx, TheSameSeedMakesTheSameParticles) {
  auto run = [](std::uint64_t seed) {
    TestGame g{seed};
    auto* s = g->create<ParticleSystem>(0, 0);
    s->add_type(ParticleType{.size = {0.1, 0.5, 0.01, 0.05}, .speed = {1, 3, 0, 0.5}, .direction = {0, 360, 1, 3},
                             .gravity = 0.05, .life = {20, 60}});
    s->stream(Emitter::ellipse(0, 0, 40, 40, Spread::Bell), 0, 3);
    g.step(40);
    std::vector<float> out;
    for (const Particle& p : s->particles()) out.insert(out.end(), {p.x, p.y, p.size});
    return out;
  };
  // Each run has a game of its own, so equal results can come from the seed alone. The second
  // check would catch randomness that ignores the seed.
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

// --- lifetime with an owner ---

struct Owner : Instance {};

TEST_F(Fx, ReleasedParticlesLiveOutTheirLifeThenTheSystemGoes) {
  auto* owner = tg->create<Owner>(100, 100);
  // The handle is kept instead of the pointer because the system goes away during the test, and a
  // lookup then gives null.
  Handle sys = attach(*owner, ParticleType{.life = {30, 30}})->id();
  tg->find_as<ParticleSystem>(sys)->emit(100, 100, 0, 5);
  tg.step(10);
  owner->destroy();
  release(*tg, sys);
  tg.step(1);
  ASSERT_NE(tg->find_as<ParticleSystem>(sys), nullptr);
  EXPECT_EQ(tg->find_as<ParticleSystem>(sys)->count(), 5);
  // Together with the earlier 10 and 1 this reaches frame 30, the whole life of the particles.
  // With the last of them gone, the released system removes itself.
  tg.step(19);
  EXPECT_EQ(tg->find(sys), nullptr);
  release(*tg, sys);  // releasing a system that is gone is harmless
}

TEST_F(Fx, ReleasingAnEmptySystemRemovesItAtOnce) {
  auto* owner = tg->create<Owner>(0, 0);
  Handle sys = attach(*owner, ParticleType{})->id();
  release(*tg, sys);
  // No frame has run since the release: with no particles to wait for, the system is removed
  // within the call.
  EXPECT_EQ(tg->find(sys), nullptr);
}

// --- ready-made effects ---

TEST_F(Fx, EveryReadyMadeEffectRemovesItself) {
  for (Effect e : {Effect::Ring, Effect::Smoke, Effect::Flare})
    for (Size sz : {Size::Small, Size::Medium, Size::Large}) {
      int before = tg->instance_count();
      effect(*tg, e, sz, 400, 240, c_red);
      // A different colour and place still joins the first effect's system, since the layer is the
      // same. That is why the instance count rises by one and not two.
      effect(*tg, e, sz, 300, 240, c_white);
      EXPECT_EQ(tg->instance_count(), before + 1) << "effects of one layer share one system";
      tg->draw();
      EXPECT_FALSE(rec.verts.empty());
      EXPECT_TRUE(tg.step_until([&] { return !tg->exists<EffectSystem>(); }, 200))
          << "effect " << static_cast<int>(e) << " size " << static_cast<int>(sz);
      EXPECT_EQ(tg->instance_count(), before);
    }
}

TEST_F(Fx, EffectsAreTintedDrawnAboveOrBelowAndGrowWithTheirSize) {
  effect(*tg, Effect::Ring, Size::Small, 400, 240, c_red);
  effect(*tg, Effect::Ring, Size::Large, 400, 240, c_red, Layer::Below);
  auto systems = tg->all<EffectSystem>();
  ASSERT_EQ(systems.size(), 2u);
  EXPECT_EQ(systems[0]->depth, kAboveDepth);
  EXPECT_EQ(systems[1]->depth, kBelowDepth);
  tg.step(15);
  // Below draws first: the large ring, then the small one on top.
  ASSERT_EQ(rec.verts.size(), 12u);
  EXPECT_EQ((Color{rec.verts[0].r, rec.verts[0].g, rec.verts[0].b}), c_red);
  // Each ring is one quad of six vertices, so the large one starts at index 0 and the small one at
  // 6. The first two vertices of a quad span its width.
  double large = std::fabs(rec.verts[1].x - rec.verts[0].x), small = std::fabs(rec.verts[7].x - rec.verts[6].x);
  EXPECT_GT(large, small * 2);
}

// --- the ribbon trail ---

TEST_F(Fx, TrailKeepsTheLastNPositionsAndTapers) {
  Trail t{16, 6, c_blue, 1, 1};
  // Four more positions than the trail can hold: 0 to 30 drop out, which leaves the newest, 190,
  // at index 0 and the oldest, 40, at index 15.
  for (int i = 0; i < 20; ++i) t.add(i * 10, 100);
  EXPECT_EQ(t.size(), 16);
  EXPECT_EQ(t.x(0), 190);
  EXPECT_EQ(t.x(15), 40);
  EXPECT_DOUBLE_EQ(t.width_at(0), 6);
  EXPECT_DOUBLE_EQ(t.width_at(15), 0);
  EXPECT_DOUBLE_EQ(t.alpha_at(0), 1);
  EXPECT_DOUBLE_EQ(t.alpha_at(15), 0);

  tg.canvas.begin_frame();
  t.draw(tg.canvas);
  tg.canvas.end_frame();
  ASSERT_EQ(rec.verts.size(), 15u * 6) << "two triangles between each pair of positions";
  // The head's edge points sit 3 px either side of the path, the tail's on it.
  EXPECT_NEAR(std::fabs(rec.verts[0].y - rec.verts[1].y), 6, 1e-4);
  EXPECT_NEAR(rec.verts[0].x, 190, 1e-4);
  EXPECT_EQ(rec.verts[0].a, 255);
  const Vertex& tail = rec.verts.back();
  EXPECT_NEAR(tail.y, 100, 1e-4);
  EXPECT_EQ(tail.a, 0);
  EXPECT_EQ((Color{tail.r, tail.g, tail.b}), c_blue);
}

TEST_F(Fx, TrailWithoutTaperKeepsItsWidthAndAStillBodyDrawsNothing) {
  // The last two numbers are taper and fade. Without taper the width stays 8 to the end, and a
  // fade of 0.1 leaves the tail at 1 - 0.1 = 0.9 opacity.
  Trail t{16, 8, c_red, 0, 0.1};
  for (int i = 0; i < 16; ++i) t.add(100, 100 + i);
  EXPECT_DOUBLE_EQ(t.width_at(15), 8);
  EXPECT_NEAR(t.alpha_at(15), 0.9, 1e-12);
  Trail still{16, 6, c_blue};
  // Five equal positions give segments of no length, which have no direction to set the band's
  // edges across.
  for (int i = 0; i < 5; ++i) still.add(50, 50);
  tg.canvas.begin_frame();
  still.draw(tg.canvas);
  tg.canvas.end_frame();
  EXPECT_TRUE(rec.verts.empty());
}

TEST_F(Fx, TexturedTrailStretchesFrameZeroAlongTheBand) {
  Sprite strip;
  strip.w = 32;
  strip.h = 8;
  strip.frames = 2;
  strip.sheet = Image::make(64, 8, rgba(255, 255, 255));
  // The trail receives the sprite's address, and the texture check below compares addresses too,
  // so strip has to outlive the drawing.
  Trail t{5, 8, c_white, 0, 0, &strip};
  for (int i = 0; i < 5; ++i) t.add(i * 10, 0);
  tg.canvas.begin_frame();
  t.draw(tg.canvas);
  tg.canvas.end_frame();
  ASSERT_EQ(rec.texture, &strip.sheet);
  // The largest u is searched for, so the test need not know which vertex belongs to the tail.
  // Frame 0 ends at 32 of 64 px, which is 0.5.
  float umax = 0;
  for (const Vertex& v : rec.verts) umax = std::max(umax, v.u);
  EXPECT_FLOAT_EQ(rec.verts[0].u, 0);
  EXPECT_FLOAT_EQ(umax, 0.5f) << "the tail meets the end of frame 0, half-way along the sheet";
}

TEST_F(Fx, FollowerTrailsItsOwnerThenShrinksAwayAfterIt) {
  auto* owner = tg->create<Owner>(100, 100);
  // The owner has to move, or the band would have no length to draw. Thirty frames are also more
  // than enough to fill all 16 positions.
  owner->set_hspeed(3);
  Handle h = follow(*owner, Trail{16, 6, c_blue})->id();
  tg.step(30);
  auto* f = tg->find_as<TrailFollower>(h);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->trail().size(), 16);
  EXPECT_FALSE(rec.verts.empty());
  owner->destroy();
  // The follower loses one position a frame once its owner is gone: 15 frames leave 1 of 16, and
  // the next removes the follower. The pointer f must not be used after that.
  tg.step(15);
  ASSERT_NE(tg->find(h), nullptr);
  EXPECT_EQ(f->trail().size(), 1);
  tg.step(1);
  EXPECT_EQ(tg->find(h), nullptr);
}

}  // namespace
}  // namespace korv::fx
