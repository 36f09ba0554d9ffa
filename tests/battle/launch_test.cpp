// A shell leaving its own gun: it passes out of the hull it was fired from, whichever side
// fired, and meets that hull again only once it has been outside it.
#include <gtest/gtest.h>

#include "ai/computer_driver.h"
#include "ai/enemy_per.h"
#include "arsenal/clusters.h"
#include "battle/explosion.h"
#include "battle/projectile.h"
#include "battle/turn.h"
#include "battle_fixture.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Battle;

namespace {

struct Side {
  const char* name;
  int turn;  // the value of `turn` while this side's shot resolves
  Instance* (*shooter)(Battle&);
  Instance* (*opponent)(Battle&);
  double (*health)(Battle&);
};
const Side kSides[] = {
    {"player", 0, [](Battle& b) -> Instance* { return b.player(); }, [](Battle& b) -> Instance* { return b.computer(); },
     [](Battle& b) { return b.g().thealth; }},
    {"computer", 1, [](Battle& b) -> Instance* { return b.computer(); }, [](Battle& b) -> Instance* { return b.player(); },
     [](Battle& b) { return b.g().ehealth; }},
};

}  // namespace

TEST(Launch, AShellPassesOutOfItsShooterAndStillHurtsItFallingBack) {
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    Battle b;
    b.g().turn = side.turn;
    Instance* own = side.shooter(b);
    // Straight up from inside the hull, as from a muzzle on steep ground.
    shoot(b.game(), "single_shot", own->x, own->y - 10, 90, 3);
    b.t.step(12);
    ASSERT_TRUE(b.game().exists<missile_parent>()) << "burst on leaving the gun";
    EXPECT_FALSE(own->point_in(b.game().first<missile_parent>()->x, b.game().first<missile_parent>()->y));
    EXPECT_EQ(side.health(b), 100);
    // About 150 frames up and down again: now it meets the hull it left.
    ASSERT_TRUE(b.t.step_until([&] { return !b.game().exists<missile_parent>(); }, 400));
    EXPECT_TRUE(b.game().exists<size1_explosion>());
    EXPECT_LT(side.health(b), 100);
  }
}

TEST(Launch, TheOtherTankAndBombletsBornInsideTheShooterFollowTheSameRule) {
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    {
      // Inside the opponent's hull the shell meets it at once.
      Battle b;
      b.g().turn = side.turn;
      Instance* foe = side.opponent(b);
      shoot(b.game(), "single_shot", foe->x, foe->y - 10, 90, 3);
      b.t.step(1);
      EXPECT_FALSE(b.game().exists<missile_parent>());
      EXPECT_TRUE(b.game().exists<size1_explosion>());
    }
    {
      // A bomblet thrown out of the shooter's hull counts as the shooter's own shell.
      Battle b;
      b.g().turn = side.turn;
      Instance* own = side.shooter(b);
      auto* bomblet = b.game().create<object164>(own->x + 4, own->y - 6);
      bomblet->motion_set(80, 3);
      bomblet->gravity = 0.04;
      b.t.step(10);
      EXPECT_TRUE(b.game().exists<object164>());
      EXPECT_EQ(side.health(b), 100);
    }
  }
}

TEST(Launch, TheComputerOnASteepSlopeNoLongerShootsItself) {
  // A ramp rising 60 degrees to the right under the computer: its hull tilts towards the
  // player and its gun point sinks into its own upright shape.
  Battle b;
  ground* gr = b.game().first<ground>();
  enemy* e = b.computer();
  for (int i = 0; i < kSamples; ++i) {
    const double sx = 10.0 * i;
    gr->h[static_cast<std::size_t>(i)] = sx < e->x - 30 ? 380 : std::max(60.0, 330 - (sx - e->x) * 1.732);
  }
  b.t.step(60);
  ASSERT_GT(e->tank_angle, 40);
  ASSERT_TRUE(e->point_in(e->gun_x + lengthdir_x(computer_of(*e)->offset, b.g().dir), e->gun_y + lengthdir_y(computer_of(*e)->offset, b.g().dir)));
  // With nothing else in stock it fires the single shell.
  enemy_per& stock = enemy_record(b.game());
  for (int s = 0; s < kEnemySlots; ++s)
    if (enemy_slot(s).field != &enemy_per::ssa) stock.*enemy_slot(s).field = 0;
  b.g().turn = 0;  // the computer's turn
  ASSERT_TRUE(b.t.step_until([&] { return !b.events("shot").empty(); }, 800));
  b.t.step(3);
  EXPECT_EQ(b.g().ehealth, 100);
  EXPECT_TRUE(b.events("damage").empty());
}
