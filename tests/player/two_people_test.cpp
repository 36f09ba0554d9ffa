// Two people on one device: whose input each frame is, around a shot and the field going
// quiet; the right-hand person playing through the same control bar with their own aim,
// power, moves and stock; touch aiming mirrored; and no computer at work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/computer_driver.h"
#include "ai/enemy_per.h"
#include "arsenal/single_shot.h"
#include "arsenal/volleys.h"
#include "battle/projectile.h"
#include "battle/turn.h"
#include "player/controls.h"
#include "player/duel_fixture.h"
#include "player/selector.h"
#include "runtime/math.h"

namespace korv::testing {
namespace {

struct PassAndPlay : Duel {
  std::vector<std::string> shots;
  PassAndPlay() : Duel(5, Opponent::person) {
    t->trace().listen([this](const std::string& line) {
      if (line.find("\"ev\":\"shot\"") != std::string::npos) shots.push_back(line);
    });
  }
  // The right-hand person's quiet turn, as after the player's shot has gone.
  void their_turn() {
    g().turn = 0;
    t.step();
    ASSERT_EQ(t->input_side(), korv::kRight);
  }
};

TEST(InputOwner, OneSideAtATimeByTurnFieldAndScreen) {
  struct Case {
    Opponent against;
    int turn;
    bool busy;  // a shell in the air
    int owner;
  };
  const Case cases[] = {
      // Against the computer the player holds every frame.
      {Opponent::computer, 1, false, 0}, {Opponent::computer, 0, false, 0},
      {Opponent::computer, 0, true, 0},  {Opponent::computer, 1, true, 0},
      // Two people: the side on turn while quiet; the shooter while its shot resolves.
      {Opponent::person, 1, false, 0}, {Opponent::person, 0, true, 0},
      {Opponent::person, 0, false, 1}, {Opponent::person, 1, true, 1},
  };
  for (const Case& c : cases) {
    Duel d(5, c.against);
    d.g().turn = c.turn;
    if (c.busy) shoot(*d.t, "single_shot", 400, -2000, 90, 0);
    EXPECT_EQ(input_owner(*d.t), c.owner) << "turn " << c.turn << (c.busy ? " busy" : " quiet");
    d.t.step();
    EXPECT_EQ(d.t->input_side(), c.owner) << "the frame's input goes to the owner";
  }
}

TEST(InputOwner, PassesAtTheFirstFrameThatStartsQuietAfterTheShot) {
  PassAndPlay p;
  p.tap(kFire);
  ASSERT_EQ(p.g().turn, 0);
  // The shooter keeps the input while its shell flies and bursts.
  while (!ready(*p.t)) {
    EXPECT_EQ(p.t->input_side(), korv::kLeft);
    p.t.step();
    ASSERT_LT(p.t->frame_count(), 3000);
  }
  EXPECT_EQ(p.t->input_side(), korv::kLeft) << "the frame in which the field went quiet is still the shooter's";
  p.t.step();
  EXPECT_EQ(p.t->input_side(), korv::kRight);
  EXPECT_EQ(controlled_body(*p.t), &p.them());
}

TEST(InputOwner, ATouchHeldAcrossTheHandOverIsNotHeard) {
  PassAndPlay p;
  // The player's finger rests in the right-hand tank's aiming window as the turn passes.
  const double tx = p.them().x - 80, ty = p.them().y - 80;
  const double before = p.g().person2.angle;
  p.t.input.touch_down(p.t->frame_count(), tx, ty);
  p.t.step();
  p.g().turn = 0;
  p.t.step(5);
  ASSERT_EQ(p.t->input_side(), korv::kRight);
  EXPECT_EQ(p.g().person2.angle, before) << "the last person's touch aims nothing";
  p.t.input.touch_up(p.t->frame_count());
  p.t.step();
  p.t.input.touch_down(p.t->frame_count(), tx, ty);
  p.t.step(2);
  EXPECT_NE(p.g().person2.angle, before) << "a new touch of the right-hand person aims";
}

TEST(TwoPeople, TheRightPersonFiresWithTheirOwnAimPowerAndStock) {
  PassAndPlay p;
  const double left_angle = p.g().angle;
  p.their_turn();
  p.g().person2.angle = 150;
  p.g().person2.charge = 5;
  p.them().weapon = "ts";
  p.t.step();
  const double gx = p.them().gun_x, gy = p.them().gun_y;
  p.tap(kFire);
  ASSERT_EQ(p.shots.size(), 1u);
  EXPECT_NE(p.shots[0].find("\"side\":\"enemy\""), std::string::npos);
  EXPECT_NE(p.shots[0].find("\"weapon\":\"ts\""), std::string::npos);
  EXPECT_NE(p.shots[0].find("\"direction\":150,"), std::string::npos) << p.shots[0];
  EXPECT_NE(p.shots[0].find("\"speed\":5"), std::string::npos);
  other_projectile* shell = p.t->first<other_projectile>();
  ASSERT_NE(shell, nullptr);
  EXPECT_NEAR(shell->xstart, gx + lengthdir_x(16, 150), 1e-9) << "16 px out of their own gun";
  EXPECT_NEAR(shell->ystart, gy + lengthdir_y(16, 150), 1e-9);
  // Their stock pays for it, not the player's.
  EXPECT_EQ(p.them().ammo()->at("ts"), Ammo::of(4));
  EXPECT_EQ(p.me().ammo()->at("ts"), Ammo::of(5));
  EXPECT_EQ(p.g().turn, 1);
  EXPECT_EQ(p.g().aturn, 1);
  EXPECT_EQ(p.g().shootround, 1);
  EXPECT_EQ(p.g().angle, left_angle);
  EXPECT_EQ(p.t->canvas().view_roll(), 359);
}

TEST(TwoPeople, TheBarStepsAndShowsTheSideWhoseInputItIs) {
  PassAndPlay p;
  for (int side : {korv::kLeft, korv::kRight}) {
    if (side == korv::kRight) p.their_turn();
    PersonControls mine = person_controls(p.g(), side), other = person_controls(p.g(), 1 - side);
    mine.angle = 100;
    mine.charge = 50 / 12.0;
    const double other_angle = other.angle, other_charge = other.charge;
    p.tap(kUpAngle);
    p.tap(kPowerPlus);
    EXPECT_EQ(mine.angle, 101) << "side " << side;
    EXPECT_EQ(std::lround(mine.charge * 12), 51);
    EXPECT_EQ(other.angle, other_angle);
    EXPECT_EQ(other.charge, other_charge);
  }
}

TEST(TwoPeople, TouchAimingIsMirroredForTheRightHandTank) {
  PassAndPlay p;
  p.their_turn();
  const double left_angle = p.g().angle;
  enemy& e = p.them();
  // Above and to the left of the right-hand tank: it turns to face the touch.
  p.t.input.touch_down(p.t->frame_count(), e.x - 120, e.y - 60);
  p.t.step(2);
  EXPECT_NEAR(p.g().person2.angle, point_direction(e.gun_x, e.gun_y, e.x - 120, e.y - 60), 0.5);
  EXPECT_GT(p.g().person2.angle, 90);
  p.t.input.touch_up(p.t->frame_count());
  p.t.step();
  // 200 px or more to its left is out of its window; the player's tank is not aimed either.
  const double now = p.g().person2.angle;
  p.t.input.touch_down(p.t->frame_count(), e.x - 210, e.y - 60);
  p.t.step(2);
  p.t.input.touch_up(p.t->frame_count());
  p.t.step();
  EXPECT_EQ(p.g().person2.angle, now);
  EXPECT_EQ(p.g().angle, left_angle);
}

TEST(TwoPeople, TheSelectorListsTheirOwnStockAndArmsTheirTank) {
  PassAndPlay p;
  p.me().ammo()->at("fs") = Ammo::of(3);    // the player's only
  p.them().ammo()->at("frog") = Ammo::of(1);  // theirs only
  p.their_turn();
  p.tap(kWeapons);
  p.t.step();
  weapon_selector* sel = p.t->first<weapon_selector>();
  ASSERT_NE(sel, nullptr);
  const auto& ids = sel->available;
  EXPECT_NE(std::find(ids.begin(), ids.end(), "frog"), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "fs"), ids.end());
  // The frog is their last weapon: scroll down to it and pick it.
  while (sel->scroll + sel->rows() < sel->count()) p.release_at(sel->x + 350, sel->y + 186);
  p.release_at(sel->x + 100, sel->y + weapon_selector::kRowHeight * (sel->rows() - 0.5));
  EXPECT_EQ(p.them().weapon, "frog");
  EXPECT_EQ(p.me().weapon, "ss");
}

TEST(TwoPeople, EachPersonMovesTheirOwnTankOnTheirOwnBudget) {
  PassAndPlay p;
  p.their_turn();
  const double x0 = p.them().x, left_x = p.me().x;
  p.tap(kLeft);  // the move key
  p.t.step(120);
  EXPECT_DOUBLE_EQ(p.them().x, x0 - 60);
  EXPECT_DOUBLE_EQ(p.me().x, left_x);
  EXPECT_EQ(p.g().person2.move, 2);
  EXPECT_EQ(p.g().move, 3);
}

TEST(TwoPeople, ARightPersonsVolleyFollowsTheirAim) {
  PassAndPlay p;
  p.g().angle = 45;
  p.their_turn();
  p.g().person2.angle = 140;
  p.them().weapon = "mg";
  p.t.step();
  p.tap(kFire);
  ASSERT_NE(p.t->first<machine_gunt>(), nullptr);
  // The second round of the five leaves 20 updates on, at their angle turned 2 degrees
  // up, as the player's turns up: 138.
  std::vector<Handle> seen;
  bool found = false;
  for (int f = 0; f < 40 && !found; ++f) {
    p.t.step();
    for (single_shot* s : p.t->all<single_shot>())
      if (s->speed() > 0 && std::find(seen.begin(), seen.end(), s->id()) == seen.end()) {
        seen.push_back(s->id());
        if (seen.size() == 2) {
          EXPECT_NEAR(s->direction(), 138, 1.0);
          found = true;
        }
      }
  }
  EXPECT_TRUE(found);
}

TEST(TwoPeople, NoComputerTakesTheRightHandTurn) {
  PassAndPlay p;
  EXPECT_EQ(computer_of(p.them()), nullptr);
  EXPECT_FALSE(p.t->exists<enemy_per>()) << "no computer's stock in a match of two people";
  p.their_turn();
  p.t.step(800);  // two whole sweeps of the computer's clock
  EXPECT_TRUE(p.shots.empty());
  EXPECT_EQ(p.g().turn, 0);
}

TEST(TwoPeople, WhatThePlayerLeftOpenClosesAsTheTurnPasses) {
  PassAndPlay p;
  p.tap(kFire);
  p.t.step();
  p.tap(kPowerReadout);  // the gauge, opened while the shell flies
  ASSERT_TRUE(p.t->exists<power>());
  const double theirs = p.g().person2.charge;
  ASSERT_TRUE(p.t.step_until([&] { return p.t->input_side() == korv::kRight; }, 3000));
  p.t.step();
  EXPECT_FALSE(p.t->exists<power>());
  EXPECT_EQ(p.g().person2.charge, theirs);
}

}  // namespace
}  // namespace korv::testing
