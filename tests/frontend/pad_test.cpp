// The gamepad through the real screens: the focus moving between controls, A pressing
// them, B backing out, the slider dragged, the keyboard typed on, a whole way from the main
// menu into a battle, the battle aimed and fired, and the pointer taking over again.
#include <gtest/gtest.h>

#include <functional>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "frontend/keyboard.h"
#include "frontend/menu.h"
#include "frontend/pad_focus.h"
#include "frontend/setup.h"
#include "front_fixture.h"
#include "player/pause.h"
#include "player/selector.h"
#include "platform/software_target.h"
#include "battle/tank_body.h"

namespace korv::testing {
namespace {

struct Pads : Front {
  explicit Pads(const std::string& first) : Front(first) { step(); }
  // A button pressed in the next frame and let go in the one after, then both run.
  void press(Pad b) {
    input.pad(now(), b, 1);
    step(2);
  }
  void press(Pad b, int times) {
    for (int i = 0; i < times; ++i) press(b);
  }
  // Presses `b` until the focus stands where `there` says, ten times at most.
  bool move_until(Pad b, const std::function<bool(TouchPoint)>& there) {
    for (int i = 0; i < 10 && !there(focus()); ++i) press(b);
    return there(focus());
  }
  // Where the focus stands: the middle of its box.
  TouchPoint focus() {
    auto t = pad_focus(*game);
    EXPECT_TRUE(t);
    return t ? TouchPoint{(t->box.left + t->box.right) / 2, (t->box.top + t->box.bottom) / 2} : TouchPoint{};
  }
};

TEST(Pad, FromTheMainMenuIntoABattleWithoutATouch) {
  Pads p("menu");
  p.step(70);  // the buttons have slid in
  EXPECT_FALSE(pad_focus(*p)) << "no ring before the pad is used";
  p.press(Pad::Down);
  EXPECT_DOUBLE_EQ(p.focus().y, kMenuButtonY[1] + kMenuButtonH / 2.0) << "down from the first button";
  p.press(Pad::Up);
  p.press(Pad::A);  // "Single Player"
  ASSERT_EQ(p.screen(), "room_setup");
  p.step();
  // The setup opens with the focus on accept; up goes row by row to the rounds.
  EXPECT_GT(p.focus().x, 410);
  const double rounds_y = (kRoundTop + kRoundBottom) / 2;
  ASSERT_TRUE(p.move_until(Pad::Up, [&](TouchPoint t) { return t.y == rounds_y; }));
  ASSERT_TRUE(p.move_until(Pad::Left, [](TouchPoint t) { return t.x < 340; }));
  p.press(Pad::A);  // 3 rounds
  EXPECT_EQ(p->first<round_select>()->gameround, 3);
  ASSERT_TRUE(p.move_until(Pad::Down, [](TouchPoint t) { return t.y > 400; }));  // the buttons' row
  ASSERT_TRUE(p.move_until(Pad::Right, [](TouchPoint t) { return t.x > 410; }));
  p.press(Pad::A);  // accept
  ASSERT_EQ(p.screen(), "room_game");
  auto* cc = p->first<cannoncontroller>();
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->turn_maxround, 3);
}

TEST(Pad, BBacksOutAndTheRingFollowsTheFocus) {
  struct Case {
    const char* screen;
    const char* after_b;
  } cases[] = {{"room_setup", "menu"}, {"room_settings", "menu"}, {"menu", "menu"}};
  for (const Case& c : cases) {
    Pads p(c.screen);
    p.step(70);
    p.press(Pad::B);
    p.step();
    EXPECT_EQ(p.screen(), c.after_b) << c.screen;
  }
}

TEST(Pad, TheSliderDragsAStepAtATimeAndTheTuneStartsOnceWhenLetGo) {
  Pads p("room_settings");
  p.press(Pad::Left);  // shows the focus on the slider and drags one step
  EXPECT_DOUBLE_EQ(globals(*p).globalses, 0.99);
  const int starts = p.audio.count("play", "snd_backmenu");
  p.input.pad(p.now(), Pad::Left, 60);  // held a second: it repeats
  p.step(62);
  EXPECT_LT(globals(*p).globalses, 0.95);
  EXPECT_GT(globals(*p).globalses, 0.8);
  EXPECT_EQ(p.audio.count("play", "snd_backmenu"), starts + 1) << "restarted once, at the end of the drag";
  // Down leaves the slider for the music switch; A there switches the music off.
  p.press(Pad::Down);
  p.press(Pad::Right);
  p.press(Pad::A);
  EXPECT_EQ(globals(*p).globalmenuses, 0);
}

TEST(Pad, TheOnScreenKeyboardTypesAndBClosesItBackOnTheName) {
  Pads p("room_setup");
  p.press(Pad::Up);
  ASSERT_TRUE(p.move_until(Pad::Up, [](TouchPoint t) { return t.y < kNameBottom; }));
  p->keyboard_string.clear();
  p.press(Pad::A);  // opens the keyboard
  p.step();
  ASSERT_TRUE(p->exists<keyboard>());
  p.press(Pad::A);  // the first key: "q"
  p.press(Pad::Right);
  p.press(Pad::A);  // "w"
  EXPECT_EQ(p->keyboard_string, "qw");
  p.press(Pad::B);
  p.step();
  EXPECT_FALSE(p->exists<keyboard>());
  EXPECT_LT(p.focus().y, kNameBottom) << "back on the name field";
}

TEST(Pad, InBattleItAimsFiresPicksAWeaponAndPauses) {
  Pads p("room_game");
  p.step(120);  // the tanks settle
  Globals& g = globals(*p);
  const double angle = g.angle;
  p.press(Pad::Left);
  EXPECT_DOUBLE_EQ(g.angle, angle + 1);
  p.input.stick(p.now(), kStickMax, 0);  // right, all the way, for a second
  p.input.stick(p.now() + 60, 0, 0);
  p.step(61);
  EXPECT_NEAR(g.angle, std::fmod(angle + 1 - 90 + 360, 360), 1e-9);
  const long power = std::lround(g.charge * 12);
  p.press(Pad::Up, 3);
  EXPECT_EQ(std::lround(g.charge * 12), std::min(power + 3, 100L));

  // The weapons: the shoulder steps, X opens the list, down and A pick from it.
  tank* t = p->first<tank>();
  ASSERT_TRUE(t);
  p.press(Pad::RightShoulder);
  EXPECT_NE(t->weapon, "ss");
  p.press(Pad::X);
  ASSERT_TRUE(p->exists<weapon_selector>());
  p.press(Pad::Down, 2);
  p.press(Pad::A);
  EXPECT_FALSE(p->exists<weapon_selector>());
  EXPECT_EQ(t->weapon, p->first<tank>()->weapon);
  const std::string picked = t->weapon;
  EXPECT_NE(picked, "ss");

  // Start pauses, B continues; A fires.
  p.press(Pad::Start);
  ASSERT_TRUE(p->exists<pause>());
  p.press(Pad::B);
  EXPECT_FALSE(p->exists<pause>());
  EXPECT_EQ(g.turn, 1);
  p.press(Pad::A);
  EXPECT_EQ(g.turn, 0) << "fired";
}

// The ring shows on the picture, in gold around the focused control, over whatever is
// drawn there, the pause panel too.
TEST(Pad, TheRingIsDrawnAroundTheFocus) {
  struct Case {
    const char* screen;
    Pad press;
  } cases[] = {{"menu", Pad::Down}, {"room_setup", Pad::Left}, {"room_game", Pad::Start}, {"store", Pad::Up}};
  for (const Case& c : cases) {
    Pads p(c.screen);
    p.step(90);
    p.press(c.press);
    if (c.press == Pad::Start) p.press(Pad::Down);  // onto the pause panel's second row
    auto t = pad_focus(*p);
    ASSERT_TRUE(t) << c.screen;
    platform::SoftwareTarget shot;
    ASSERT_TRUE(shot.ok());
    p->frame();
    p.canvas.set_backend(shot.backend());
    p->draw();
    p.canvas.set_backend(p.backend);
    // Amber somewhere on the ring's left edge, whichever way it breathes.
    const int mid_y = static_cast<int>((t->box.top + t->box.bottom) / 2);
    int amber = 0;
    for (int x = static_cast<int>(t->box.left) - 9; x <= static_cast<int>(t->box.left) - 3; ++x) {
      const std::uint32_t px = shot.pixel(x, mid_y);
      if (px_r(px) > 220 && px_g(px) > 140 && px_g(px) < 210 && px_b(px) < 90) ++amber;
    }
    EXPECT_GE(amber, 2) << c.screen;
  }
}

TEST(Pad, ATouchOrAMovedMouseHandsBackToThePointer) {
  Pads p("menu");
  p.step(70);
  p.press(Pad::Down);
  ASSERT_TRUE(pad_focus(*p));
  EXPECT_DOUBLE_EQ(p->input().y, kMenuButtonY[1] + kMenuButtonH / 2.0) << "the pointer rests on the focus";
  p.input.touch_move(p.now(), 10, 10);
  p.step();
  EXPECT_FALSE(pad_focus(*p));
  EXPECT_DOUBLE_EQ(p->input().x, 10);
}

}  // namespace
}  // namespace korv::testing
