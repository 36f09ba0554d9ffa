// Acid Bomb, Smale Nuke and Frog Bomb: ticks, the nuke's delay, and what each frog does.
#include <gtest/gtest.h>

#include <cmath>

#include "arsenal/acid_nuke.h"
#include "arsenal/frogs.h"
#include "battle/effects.h"
#include "battle/explosion.h"
#include "field.h"
#include "terrain/ground.h"

using namespace korv;
using korv::testing::Field;

TEST(AcidBomb, RestingOnATankTicksThreeTimesAMinuteApartAndHissesEachTime) {
  Field f;
  enemy& e = *f.computer();
  auto* acid = f.drop<acid_bomb>(e.x, e.y - 60, 270, 1);
  // The handle is taken while the bomb is alive, because settle runs past its end and the raw
  // pointer must not be read after that.
  const Handle h = acid->id();
  ASSERT_TRUE(f.t.step_until([&] { return acid->rest == 1; }, 200));
  // frame_count has already moved on when step_until returns, so the frame in which rest became 1
  // is one less.
  const long first_rest = f.t->frame_count() - 1;
  EXPECT_TRUE(f.settle(300));
  EXPECT_FALSE(f.game().find(h));
  auto hits = f.hits("enemy");
  ASSERT_EQ(hits.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // rest is already 1 at first_rest, so a tick at rest 60 falls 59 frames later, and those at
    // 120 and 180 fall 119 and 179 frames later.
    EXPECT_EQ(hits[i].frame - first_rest, 59 + 60 * i);
    EXPECT_GE(hits[i].points, 4);  // power 2: what a size2 explosion deals at that distance
  }
  EXPECT_EQ(f.t.audio.count("play", "snd_bounce"), 3);
  EXPECT_GE(f.t->frame_count() - first_rest, 239) << "it lasts 240 frames of rest";
  EXPECT_TRUE(f.events_none("explosion"));
}

TEST(AcidBomb, OneThatLosesItsContactEndsAtAThousandFramesOfLife) {
  Field f;
  enemy& e = *f.computer();
  auto* acid = f.drop<acid_bomb>(e.x, e.y - 60, 270, 1);
  ASSERT_TRUE(f.t.step_until([&] { return acid->rest == 5; }, 200));
  // With rest at only 5 the first tick is still 55 frames of contact away, which is why no hit may
  // appear in the log.
  e.x -= 80;  // the tank it sat on drives off; it hangs in the air, gravity 0
  // kontrol is the bomb's age, counted from its drop and not from the landing, so the frames it
  // has already lived are added to those counted below.
  const int age = acid->kontrol;
  long frames = 0;
  const Handle h = acid->id();
  // The cap of 2000 turns a bomb that never ends into a failed check instead of an endless loop.
  while (f.game().find(h) && frames < 2000) {
    f.t.step();
    ++frames;
  }
  EXPECT_EQ(age + frames, 1000);
  EXPECT_TRUE(f.hits("enemy").empty());
}

TEST(SmaleNuke, HiddenSize4BlastAndShakeExactly100FramesAfterImpact) {
  Field f;
  f.drop<small_nuke>(400, 100, 270, 2);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<nuke>(); }, 300));
  const long impact = f.t->frame_count() - 1;
  // The position is copied now because the nuke is gone by the time the blast appears, and the
  // blast must stand on exactly this point.
  const double ix = f.t->first<nuke>()->x, iy = f.t->first<nuke>()->y;
  EXPECT_EQ(f.t.audio.count("play", "explation"), 1);
  ASSERT_TRUE(f.t.step_until([&] { return f.t->exists<size4_explosion>(); }, 200));
  const long blast = f.t->frame_count() - 1;
  EXPECT_EQ(blast - impact, 100);
  auto* b = f.t->first<size4_explosion>();
  EXPECT_EQ(b->x, ix);
  EXPECT_EQ(b->y, iy);
  EXPECT_FALSE(b->visible);
  EXPECT_TRUE(f.t->exists<earthquake>());
  EXPECT_FALSE(f.t->exists<nuke>());
}

// A frog that has rested 61 frames chooses; which tank it leaps at, by where it sits.
TEST(Frogs, LeapAtTheComputersTankFirstThenThePlayersElseExplodeInPlace) {
  // The horizontal gaps decide the rows. At -70 with the player at -140, both tanks are 70 px away
  // and the frog must go right, to the computer's. At -260 the player is 100 px to the left and
  // the computer 260 to the right, so it goes left. At -200 the gaps are 220 and 200, and neither
  // tank is within reach.
  enum class Want { LeapRight, LeapLeft, Explode };
  struct Case {
    const char* what;
    double player_dx;  // the player's tank moved to enemy.x + this
    double frog_dx;    // the frog sits at enemy.x + this
    int turn;
    Want want;
  } cases[] = {
      {"near both, player's shot: the computer's tank", -140, -70, 0, Want::LeapRight},
      {"near both, computer's shot: still the computer's", -140, -70, 1, Want::LeapRight},
      {"near the player's only: its own side's tank too", -360, -260, 0, Want::LeapLeft},
      {"near neither", -420, -200, 1, Want::Explode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    enemy& e = *f.computer();
    f.player()->x = e.x + c.player_dx;
    f.t.step(60);  // the moved tank settles
    f.g().turn = c.turn;
    // The spot is worked out after the settling steps, from where the computer's tank stands now.
    const double fx = e.x + c.frog_dx;
    auto* frog = f.t->create<patla>(fx, find_ground(f.game(), fx) - 1);
    const Handle h = frog->id();
    // The resting frog is replaced in every row, by a leaping patla1 or by a blast, so its
    // disappearance marks the act itself.
    ASSERT_TRUE(f.t.step_until([&] { return !f.game().find(h); }, 200));
    if (c.want == Want::Explode) {
      EXPECT_TRUE(f.t->exists<size11_explosion>());
      EXPECT_FALSE(f.t->exists<patla1>());
      EXPECT_EQ(f.t.audio.count("play", "shooting"), 1);
    } else {
      auto* leaper = f.t->first<patla1>();
      ASSERT_TRUE(leaper);
      // Both sides are booleans, so one line checks either direction: a positive hspeed must go
      // with LeapRight, and anything else with LeapLeft.
      EXPECT_EQ(leaper->hspeed() > 0, c.want == Want::LeapRight);
      EXPECT_LT(leaper->vspeed(), 0);
      EXPECT_FALSE(ready(f.game())) << "the leaping frog holds the turn";
    }
    EXPECT_TRUE(f.settle(2000));
  }
}

TEST(Frogs, TheChoiceComesAfter61FramesOfRestAndTheActOneFrameLater) {
  Field f;
  const double fx = 400;
  // Placed one pixel into the ground, the frog rests from its first frame, so the loop counts no
  // falling: 61 frames of rest and one for the act make 62.
  auto* frog = f.t->create<patla>(fx, find_ground(f.game(), fx) + 1);
  const Handle h = frog->id();
  int frames = 0;
  while (f.game().find(h) && frames < 200) {
    f.t.step();
    ++frames;
  }
  EXPECT_EQ(frames, 62);
}

// y grows downwards, so a negative dy is a target above the frog. One straight below is accepted
// with no sideways speed, while one straight above or at the same point is refused.
TEST(Frogs, LeapMathLandsOnTheTargetAndRefusesStraightUp) {
  struct Case {
    double dx, dy;
  } cases[] = {{100, 0}, {120, -40}, {-90, 30}, {-130, -20}, {60, 50}, {0, 40}};
  const double g = 0.04;
  for (const Case& c : cases) {
    FrogLeap l = frog_leap(0, 0, c.dx, c.dy, g);
    ASSERT_TRUE(l.ok) << c.dx << "," << c.dy;
    // This row has to leave the loop early, since the flight time below divides by hspeed, which
    // is 0 here.
    if (c.dx == 0) {
      EXPECT_NEAR(l.hspeed, 0, 1e-9);
      continue;
    }
    EXPECT_GT(l.hspeed * c.dx, 0) << "it jumps towards the target";
    const double t = c.dx / l.hspeed;  // in continuous motion, the time to reach dx
    // The fall formula must give dy at that time. For dx 100 and dy 0, an hspeed of 1 would mean t
    // = 100 and need a vspeed of -2: -200 + 0.04 * 10000 / 2 = 0.
    EXPECT_NEAR(l.vspeed * t + g * t * t / 2, c.dy, 1e-6) << c.dx << "," << c.dy;
  }
  EXPECT_FALSE(frog_leap(0, 0, 0, -50, g).ok);  // straight above
  EXPECT_FALSE(frog_leap(0, 0, 0, 0, g).ok);    // on the target
}

TEST(Frogs, StraightAboveItStaysAndExplodesAfterTwentyFramesOfRest) {
  Field f;
  enemy& e = *f.computer();
  // A frog right under the computer's tank's origin: the tank is straight above it.
  auto* frog = f.t->create<patla>(e.x, e.y + 12);
  // Setting the rest counter forward skips the long wait, so two steps cover both the choice and
  // the act.
  frog->sure = 61;
  f.t.step(2);
  ASSERT_TRUE(f.t->exists<patla1>());
  auto* leaper = f.t->first<patla1>();
  // frog_leap refuses a target straight above, so the frog still becomes a patla1 but gets no
  // speed.
  EXPECT_EQ(leaper->speed(), 0);
  EXPECT_EQ(f.t.audio.count("play", "snd_frog"), 0) << "no croak: it does not leap";
  EXPECT_TRUE(f.settle(400));
  EXPECT_GE(f.t.audio.count("play", "shooting"), 1);
}

TEST(Frogs, WithATankGoneRestingFrogsLeaveAndTheRoundCanEnd) {
  // Gone before the frogs rest, or between a frog's choice and its act.
  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "gone before" : "gone between choice and act");
    Field f;
    if (before) {
      f.computer()->destroy();
      f.t.step();
    }
    // Starting at 60 leaves a single frame of rest before the choice, which lets the second case
    // remove the tank exactly between choice and act.
    for (double fx : {300.0, 420.0, 520.0}) f.t->create<patla>(fx, find_ground(f.game(), fx) + 1)->sure = 60;
    if (!before) {
      f.t.step();  // each rests its 61st frame and chooses
      f.computer()->destroy();
    }
    EXPECT_TRUE(f.settle(200));
    EXPECT_FALSE(f.t->exists<patla>());
    EXPECT_FALSE(f.t->exists<patla1>());
    EXPECT_FALSE(f.t->exists<size11_explosion>()) << "nothing blows up beside the survivor";
  }
}

TEST(FrogBomb, FiveFrogsAfter121FramesOfRest) {
  Field f;
  auto* bomb = f.drop<frog_bomb>(400, 200, 270, 1);
  const Handle h = bomb->id();
  ASSERT_TRUE(f.t.step_until([&] { return bomb->kontrol == 1; }, 300));
  // The count starts at 1 because the frame that set kontrol to 1 was already a frame of rest.
  int frames = 1;
  while (f.game().find(h) && frames < 400) {
    f.t.step();
    ++frames;
  }
  EXPECT_EQ(frames, 121);
  // The frogs are read in the frame the bomb goes, while they still have their launch speeds.
  auto frogs = f.t->all<patla>();
  ASSERT_EQ(frogs.size(), 5u);
  std::vector<double> hs;
  for (auto* fr : frogs) {
    hs.push_back(fr->hspeed());
    EXPECT_EQ(fr->vspeed(), -3);
  }
  // The comparison is exact and depends on order: one frog goes straight up, two go right and two
  // go left, in the order all returns them.
  EXPECT_EQ(hs, (std::vector<double>{0, 0.5, 1, -0.6, -1.1}));
  EXPECT_TRUE(f.settle(2000));
}
