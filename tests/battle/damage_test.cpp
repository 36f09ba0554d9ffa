// Explosions, damage, money and floating numbers.
#include <gtest/gtest.h>

#include "battle/effects.h"
#include "battle/explosion.h"
#include "battle/turn.h"
#include "battle_fixture.h"
#include "runtime/services.h"

using namespace korv;
using korv::testing::Battle;

// Calls blast_points on plain numbers, with no Battle, so the rows pin the distance rule apart
// from how an explosion applies it. The radius counts as inside: size2 still gives 3 points at 30
// px and 0 at 30.5.
TEST(Damage, BlastTableAndItsEdges) {
  struct Case {
    double pwr, radius, d;
    int points;
  } cases[] = {
      // size1: 4 up to about 16 px, then nothing worth applying
      {1.3, 30, 0, 4}, {1.3, 30, 13, 4}, {1.3, 30, 15, 4}, {1.3, 30, 20, 3},
      // size2
      {2, 30, 5, 6}, {2, 30, 15, 6}, {2, 30, 20, 5}, {2, 30, 25, 4}, {2, 30, 30, 3}, {2, 30, 30.5, 0},
      // size4: 9 at the edge of its 45 px radius, nothing one pixel beyond
      {8, 45, 0, 25}, {8, 45, 15, 23}, {8, 45, 20, 18}, {8, 45, 25, 15}, {8, 45, 30, 13}, {8, 45, 45, 9},
      {8, 45, 46, 0},
  };
  for (const Case& c : cases) {
    // A level tank at the origin: its hit point is (0, -9); the blast stands d px to its right.
    EXPECT_EQ(blast_points(0, 0, 0, c.d, -9, c.pwr, c.radius), c.points) << "pwr " << c.pwr << " d " << c.d;
  }
  // The hit point turns with the hull: on a 90 degree tilt it lies 9 px to the left.
  EXPECT_EQ(blast_points(0, 0, 90, -9 - 45, 0, 8, 45), 9);
}

TEST(Damage, PlayerShotPaysThePlayerAndShowsAWhiteNumber) {
  Battle b;
  b.g().turn = 0;  // the player's shot is resolving
  enemy* e = b.computer();
  const double money = b.ctl().money, money2 = b.ctl().money2;
  // The blast sits exactly on the hit point, so the distance is 0 and size4 does its full 25.
  // Damage, pay and text all happen inside create, which is why no frame is stepped before the
  // checks.
  b.game().create<size4_explosion>(Battle::hit_x(*e, e->tank_angle), Battle::hit_y(*e, e->tank_angle));
  EXPECT_EQ(b.g().ehealth, 75);
  // A point of damage pays 25, so 25 points add 625 to the side whose shot is resolving; the other
  // purse stays as it was.
  EXPECT_EQ(b.ctl().money, money + 25 * 25);
  EXPECT_EQ(b.ctl().money2, money2);
  floatingtext* ft = b.game().first<floatingtext>();
  ASSERT_NE(ft, nullptr);
  EXPECT_EQ(ft->text, "25");
  EXPECT_EQ(ft->color, c_white);
  // The number starts 10 px above the tank's origin. This holds only because no step has run yet,
  // as the text begins to rise with the next one.
  EXPECT_NEAR(ft->y, e->y - 10, 1e-9);
}

// Buzzes asked of the device: (strength, ms).
struct Buzzes final : Haptics {
  std::vector<std::pair<double, int>> got;
  void rumble(double strength, int ms) override { got.emplace_back(strength, ms); }
};

TEST(Damage, AHitOnThePlayersTankBuzzesThePadWhenVibrationIsOn) {
  for (bool on : {true, false}) {
    Battle b;
    Buzzes buzzes;
    services(b.game()).haptics = &buzzes;
    services(b.game()).vibration = on;
    tank* p = b.player();
    // The weak blast must come first, since the checks below compare got[0] with got[1]. The two
    // cost 4 + 25 = 29 points, so the tank survives both and p stays usable.
    b.game().create<size1_explosion>(Battle::hit_x(*p, p->tank_angle), Battle::hit_y(*p, p->tank_angle));
    b.game().create<size4_explosion>(Battle::hit_x(*p, p->tank_angle), Battle::hit_y(*p, p->tank_angle));
    // With vibration off the same two hits must ask for nothing, and continue keeps this pass away
    // from the indexing below.
    if (!on) {
      EXPECT_TRUE(buzzes.got.empty());
      continue;
    }
    ASSERT_EQ(buzzes.got.size(), 2u);
    EXPECT_LT(buzzes.got[0].first, buzzes.got[1].first) << "a bigger hit buzzes harder";
    EXPECT_LT(buzzes.got[0].second, buzzes.got[1].second) << "and longer";
    // The strength may grow with the damage but must not pass 1.0, even for the 25 points of a
    // size4 hit.
    EXPECT_LE(buzzes.got[1].first, 1.0);
  }
}

// Turn 0 means the player fired, and here the player's own tank is hit. The 4 points come off its
// health as usual (100 to 96), but neither purse moves.
TEST(Damage, OwnShotShowsARedMinusAndPaysNobody) {
  Battle b;
  b.g().turn = 0;
  tank* p = b.player();
  const double money = b.ctl().money, money2 = b.ctl().money2;
  b.game().create<size1_explosion>(Battle::hit_x(*p, p->tank_angle), Battle::hit_y(*p, p->tank_angle));
  EXPECT_EQ(b.g().thealth, 96);
  EXPECT_EQ(b.ctl().money, money);
  EXPECT_EQ(b.ctl().money2, money2);
  floatingtext* ft = b.game().first<floatingtext>();
  ASSERT_NE(ft, nullptr);
  EXPECT_EQ(ft->text, "-4");
  EXPECT_EQ(ft->color, c_red);
}

// The mirror of the player's paying shot: 6 points take 100 to 94 and pay 6 * 25 = 150 into
// money2. The text is white without a minus although the player's tank is hit, so its look depends
// on who fired at whom and not on which tank suffers.
TEST(Damage, ComputerShotPaysTheComputer) {
  Battle b;
  b.g().turn = 1;  // the computer's shot is resolving
  tank* p = b.player();
  const double money2 = b.ctl().money2;
  b.game().create<size2_explosion>(Battle::hit_x(*p, p->tank_angle), Battle::hit_y(*p, p->tank_angle));
  EXPECT_EQ(b.g().thealth, 94);
  EXPECT_EQ(b.ctl().money2, money2 + 6 * 25);
  EXPECT_EQ(b.game().first<floatingtext>()->text, "6");
  EXPECT_EQ(b.game().first<floatingtext>()->color, c_white);
}

TEST(Damage, OnePointRuleHarmsByExactlyOneWithinThirtyPixels) {
  Battle b;
  b.g().turn = 0;
  enemy* e = b.computer();
  const double hx = Battle::hit_x(*e, e->tank_angle), hy = Battle::hit_y(*e, e->tank_angle);
  b.game().create<size10_explosion>(hx, hy);
  EXPECT_EQ(b.g().ehealth, 99);
  b.game().create<size10_explosion>(hx + 29.5, hy);
  EXPECT_EQ(b.g().ehealth, 98);
  b.game().create<size10_explosion>(hx + 31, hy);
  EXPECT_EQ(b.g().ehealth, 98);
}

TEST(Damage, Size11DealsThreeOnTouchAndFreesItsCrater) {
  Battle b;
  b.g().turn = 0;
  enemy* e = b.computer();
  auto* s = b.game().create<size11_explosion>(e->x, e->y - 5);
  // Copied out before the step, because the explosion no longer exists after it and s must not be
  // read then.
  const int slot = s->bullet;
  ASSERT_GE(slot, 1);
  // Unlike the sizes above, the harm is checked after a frame has run; that same frame also ends
  // the explosion and releases its display slot.
  b.t.step(1);
  EXPECT_EQ(b.g().ehealth, 97);
  EXPECT_FALSE(b.game().exists<size11_explosion>());
  EXPECT_EQ(b.game().first<display>()->slot[static_cast<std::size_t>(slot)].active, 0);
}

TEST(Damage, HealthStopsAtZeroAndTheTankIsGone) {
  Battle b;
  b.g().turn = 0;
  // With 10 left, a 25 point blast would give -15; the health must stop at 0 and the tank be
  // removed within create.
  b.g().ehealth = 10;
  enemy* e = b.computer();
  b.game().create<size4_explosion>(Battle::hit_x(*e, e->tank_angle), Battle::hit_y(*e, e->tank_angle));
  EXPECT_EQ(b.g().ehealth, 0);
  EXPECT_FALSE(b.game().exists<enemy>());
  EXPECT_EQ(b.events("destroyed").size(), 1u);
  // The log gives the health the bar shows, not the overshoot.
  ASSERT_EQ(b.events("damage").size(), 1u);
  // The closing brace in the search text makes health the last field and its value exactly 0, so
  // -15 or 0.5 would not match.
  EXPECT_NE(b.events("damage")[0].find("\"health\":0}"), std::string::npos) << b.events("damage")[0];
}

TEST(Damage, AwardsNeverLeaveMoneyBelowZero) {
  Battle b;
  b.ctl().money = 100;
  // givepoints works on money and givepoints1 on money2. 100 - 500 must end at 0 and not at -400.
  givepoints(b.game(), -500, b.g().creator);
  EXPECT_EQ(b.ctl().money, 0);
  givepoints1(b.game(), -1e6, b.g().creator);
  EXPECT_EQ(b.ctl().money2, 0);
}

TEST(Damage, FloatingTextRisesSlowsAndGoes) {
  Battle b;
  floatingtext* ft = floattext(b.game(), 400, 200, "7", c_white);
  // Up is negative, so the text starts at 3 to 4 px per frame; the 1e-9 lets exactly -3 pass.
  EXPECT_LT(ft->vspeed(), -3 + 1e-9);
  EXPECT_GE(ft->vspeed(), -4);
  // Keep the handle, not the pointer: the text destroys itself during the loop, and find then
  // reports that it is gone.
  const Handle h = ft->id();
  int frames = 0;
  // The cap of 200 makes a text that never goes fail the upper limit below instead of hanging the
  // test.
  while (b.game().find(h) && frames < 200) {
    b.t.step(1);
    ++frames;
  }
  EXPECT_GE(frames, 38);
  EXPECT_LE(frames, 56);
}
