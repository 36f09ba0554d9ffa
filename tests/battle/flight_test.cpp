// Shells in flight: leaving the screen, the arrow above it, wind drift, and the match log
// of one scripted shot.
#include <gtest/gtest.h>

#include "arsenal/kinds.h"
#include "arsenal/registry.h"
#include "arsenal/single_shot.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "battle/projectile.h"
#include "battle/turn.h"
#include "battle_fixture.h"
#include "runtime/assets.h"
#include "battle/hud.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Battle;

namespace {

// Keeps the textured triangles of one frame, to see where a sprite was drawn.
struct Recorder final : RenderBackend {
  struct Tri {
    const Image* tex;
    float cx, cy;
  };
  std::vector<Tri> tris;
  void clear(Color) override {}
  void triangles(const Vertex* v, int count, const Image* texture, Blend) override {
    for (int i = 0; i + 2 < count; i += 3)
      tris.push_back({texture, (v[i].x + v[i + 1].x + v[i + 2].x) / 3, (v[i].y + v[i + 1].y + v[i + 2].y) / 3});
  }
  // Bounding box of the triangles textured with `img`: {minx, miny, maxx, maxy}; empty when none.
  bool box(const Image* img, float& x0, float& y0, float& x1, float& y1) const {
    bool any = false;
    for (auto& t : tris)
      if (t.tex == img) {
        if (!any) { x0 = x1 = t.cx; y0 = y1 = t.cy; }
        x0 = std::min(x0, t.cx); x1 = std::max(x1, t.cx);
        y0 = std::min(y0, t.cy); y1 = std::max(y1, t.cy);
        any = true;
      }
    return any;
  }
};

}  // namespace

TEST(Flight, AShellLeavingTheScreenEndsSilently) {
  struct Exit {
    double x, y, dir, speed;
  } exits[] = {{795, 200, 0, 8}, {5, 200, 180, 8}};
  for (const Exit& e : exits) {
    Battle b;
    b.t.audio.clear_log();
    auto* s = shoot(b.game(), "single_shot", e.x, e.y, e.dir, e.speed);
    s->gravity = 0;
    b.t.step(3);
    EXPECT_FALSE(b.game().exists<missile_parent>());
    EXPECT_FALSE(b.game().exists<explosion_base>());
    EXPECT_FALSE(b.game().exists<earthquake>());
    EXPECT_EQ(b.t.audio.count("play", "snd_expkisa"), 0);
  }
}

TEST(Flight, AboveTheScreenAnArrowMarksTheShell) {
  Battle b;
  Recorder rec;
  b.t.canvas.set_backend(rec);
  const Image* up = &b.game().assets().sprite("spr_up")->sheet;
  // Rising: the arrow points up at y 25, at the shell's x.
  auto* s = shoot(b.game(), "single_shot", 300, -50, 90, 3);
  b.t.step(1);
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(rec.box(up, x0, y0, x1, y1));
  EXPECT_NEAR((x0 + x1) / 2, s->x, 6);
  EXPECT_LT(y1, 26);
  EXPECT_GT(y0, 0);
  // Falling, still above the screen: pointing down from y 0.
  s->motion_set(270, 3);
  rec.tris.clear();
  b.t.step(1);
  ASSERT_TRUE(rec.box(up, x0, y0, x1, y1));
  EXPECT_GE(y0, 0);
  EXPECT_LT(y1, 20);
  // Above -5000 it is still in flight; beyond, it is gone.
  EXPECT_TRUE(b.game().exists<missile_parent>());
  s->y = -5001;
  b.t.step(1);
  EXPECT_FALSE(b.game().exists<missile_parent>());
  b.t.canvas.set_backend(b.t.backend);
}

TEST(Flight, WindDriftsAShellAQuarterPixelAFrame) {
  Battle b;
  b.g().wind = 1;
  b.game().first<korv::round>()->sabit = 1;  // keep the wind as set
  b.g().windspeed = 10;
  auto* s = shoot(b.game(), "single_shot", 400, -1000, 90, 0);
  s->gravity = 0;
  b.t.step(1);
  const double x = s->x;
  b.t.step(8);
  EXPECT_NEAR(s->x - x, 8 * 0.25, 1e-9);
  EXPECT_NEAR(s->speed(), 0, 1e-12);
}

TEST(Flight, AShellHittingTheStripWhereTheGroundIsDugExplodesOnIt) {
  Battle b;
  ground* gr = b.game().first<ground>();
  for (double& h : gr->h) h = 470;  // dug below the strip
  auto* s = shoot(b.game(), "single_shot", 400, 380, 270, 4);
  s->gravity = 0;
  EXPECT_TRUE(b.t.step_until([&] { return b.game().exists<size1_explosion>(); }, 20));
  EXPECT_GE(b.game().first<size1_explosion>()->y, kStripTop);
  EXPECT_LT(b.game().first<size1_explosion>()->y, 420);
}

TEST(Flight, KindsNotBuiltYetFlyAsPlainShellsAndSaySo) {
  Battle b;
  fire_shot(b.game(), "tank", "frog", "no_such_kind_yet", 400, 100, 45, 3);
  auto* s = b.game().first<stand_in_shell>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->stands_for, "no_such_kind_yet");
  ASSERT_EQ(b.events("shot").size(), 1u);
  EXPECT_NE(b.events("shot")[0].find("\"stand_in\":true"), std::string::npos);
}

TEST(Flight, TheLogOfAScriptedShotShowsShotExplosionAndDamage) {
  Battle b;
  Game& g = b.game();
  enemy* e = b.computer();
  // As the fire button does: spend a round, launch, hand the turn over. The shell starts
  // just above the computer's hull and drops onto it.
  ASSERT_TRUE(modammo(g, "ss", -1));
  fire_shot(g, "tank", "ss", lookupweapon(g, "ss")->weapon_kind, e->x, e->y - 30, 270, 2);
  b.g().turn = 0;
  ++b.g().shootround;
  const double health = b.g().ehealth;
  ASSERT_TRUE(b.t.step_until([&] { return !b.events("damage").empty(); }, 60));
  EXPECT_LT(b.g().ehealth, health);

  const auto shot = b.events("shot"), boom = b.events("explosion"), dmg = b.events("damage");
  ASSERT_EQ(shot.size(), 1u);
  ASSERT_EQ(boom.size(), 1u);
  EXPECT_NE(shot[0].find("\"side\":\"tank\""), std::string::npos);
  EXPECT_NE(shot[0].find("\"kind\":\"single_shot\""), std::string::npos);
  EXPECT_EQ(shot[0].find("stand_in"), std::string::npos);
  EXPECT_NE(boom[0].find("\"kind\":\"size1_explosion\""), std::string::npos);
  EXPECT_NE(dmg[0].find("\"target\":\"enemy\""), std::string::npos);
  EXPECT_NE(dmg[0].find("\"amount\":4"), std::string::npos);
  ASSERT_FALSE(b.events("money").empty());
  EXPECT_NE(b.events("money").back().find("\"reason\":\"damage\""), std::string::npos);
  // In order: shot, then explosion, then damage.
  auto at = [&](const std::string& line) { return std::find(b.log.begin(), b.log.end(), line) - b.log.begin(); };
  EXPECT_LT(at(shot[0]), at(boom[0]));
  EXPECT_LT(at(boom[0]), at(dmg[0]));
  EXPECT_EQ(b.t.audio.count("play", "snd_expkisa"), 1);
}
