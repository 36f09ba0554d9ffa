// The on-screen keyboard: its layouts, the one-letter shift, the symbol pages, backspace
// repeat, hints and enter. It types into the shared buffer, here on an otherwise empty screen.
#include <gtest/gtest.h>

#include "frontend/keyboard.h"
#include "support/test_game.h"

namespace korv::testing {
namespace {

// Key centres on the screen once the keyboard stands at the bottom (top edge y 240).
struct At {
  double x, y;
};
At row1(int i) { return {50.0 + 78 * i, 268}; }
At row2(int i) { return {88.0 + 78 * i, 328}; }
At row3(int i) { return {166.0 + 78 * i, 388}; }
constexpr At kShift{70, 388}, kDelete{725, 388}, kSymbols{100, 448}, kComma{200, 448}, kSpace{400, 448},
    kPeriod{600, 448}, kEnter{700, 448};

struct Board : TestGame {
  Board() {
    game->add_screen("typing", [](Game& g) { g.create<keyboard>(0, kScreenHeight); });
    game->start("typing");
    game->keyboard_string.clear();
    step();  // the keyboard moves into place
  }
  long now() const { return game->frame_count(); }
  void press(At k) {
    input.tap(now(), k.x, k.y);
    step();
  }
  std::string& text() { return game->keyboard_string; }
  keyboard* kb() { return game->first<keyboard>(); }
};

TEST(Keyboard, OpensInPlaceWithAllItsKeys) {
  Board b;
  ASSERT_NE(b.kb(), nullptr);
  EXPECT_EQ(b.kb()->y, 240);  // 240 high, the lower half of the screen
  EXPECT_EQ(b->count<keyboard_key>(), 33);
  EXPECT_EQ(b->count<key>(), 28);
}

TEST(Keyboard, EveryFaceOfEveryLayout) {
  Board b;
  auto type_all = [&] {
    b.text().clear();
    for (int i = 0; i < 10; ++i) b.press(row1(i));
    for (int i = 0; i < 9; ++i) b.press(row2(i));
    for (int i = 0; i < 7; ++i) b.press(row3(i));
    b.press(kComma);
    b.press(kPeriod);
    return b.text();
  };
  EXPECT_EQ(type_all(), "qwertyuiopasdfghjklzxcvbnm,.");
  b.press(kSymbols);
  EXPECT_EQ(type_all(), std::string(kKeyboardAlt) + ",.");
  b.press(kShift);  // the second page stays while symbols are typed
  EXPECT_EQ(type_all(), std::string(kKeyboardAlt2) + ",.");
  b.press(kSymbols);  // back to lower-case letters
  b.text().clear();
  b.press(row1(0));
  EXPECT_EQ(b.text(), "q");
}

TEST(Keyboard, ShiftLastsOneLetterAndTwiceCancels) {
  Board b;
  b.press(kShift);
  b.press(row1(0));
  b.press(row1(1));
  EXPECT_EQ(b.text(), "Qw");
  b.press(kShift);
  b.press(kShift);
  b.press(row1(2));
  EXPECT_EQ(b.text(), "Qwe");
  b.press(kShift);
  b.press(kSymbols);  // the switch clears shift
  b.press(kSymbols);
  b.press(row1(3));
  EXPECT_EQ(b.text(), "Qwer");
}

TEST(Keyboard, SpaceAndEnter) {
  Board b;
  b.press(row1(0));
  b.press(kSpace);
  EXPECT_EQ(b.text(), "q ");
  b.press(kEnter);
  EXPECT_FALSE(b->exists<keyboard>());
  EXPECT_FALSE(b->exists<keyboard_key>());
  EXPECT_EQ(b.audio.count("play", "ui_beep"), 3);
}

TEST(Keyboard, OnlyAReleaseOnTheKeyTypes) {
  Board b;
  // Pressed on q, slid off and lifted between the keys: nothing.
  b.input.touch_down(b.now(), row1(0).x, row1(0).y);
  b.input.touch_move(b.now() + 3, row1(0).x + 39, row1(0).y);
  b.input.touch_up(b.now() + 4);
  b.step(5);
  EXPECT_EQ(b.text(), "");
  // Pressed between the keys, slid onto w and lifted there: w.
  b.input.touch_down(b.now(), row1(0).x + 39, row1(0).y);
  b.input.touch_move(b.now() + 3, row1(1).x, row1(1).y);
  b.input.touch_up(b.now() + 4);
  b.step(5);
  EXPECT_EQ(b.text(), "w");
}

TEST(Keyboard, BackspaceRepeatsWhileHeld) {
  Board b;
  b.text() = "abcdefghij";
  const long down = b.now();
  b.input.touch_down(down, kDelete.x, kDelete.y);
  auto held_for = [&](int frames) {
    while (b.now() < down + frames) b.step();
    return b.text().size();
  };
  EXPECT_EQ(held_for(40), 10u);  // 40 frames held: nothing yet
  EXPECT_EQ(held_for(41), 9u);   // the 41st frame deletes one
  EXPECT_EQ(held_for(50), 9u);
  EXPECT_EQ(held_for(51), 8u);   // then one every 10 frames
  EXPECT_EQ(held_for(61), 7u);
  b.input.touch_up(b.now());
  b.step();
  EXPECT_EQ(b.text().size(), 6u);  // and the release deletes one more
}

TEST(Keyboard, BackspaceOnAnEmptyBufferStaysEmptyAndStillBeeps) {
  Board b;
  b.input.tap(b.now(), kDelete.x, kDelete.y, 60);
  b.step(62);
  EXPECT_EQ(b.text(), "");
  EXPECT_EQ(b.audio.count("play", "ui_beep"), 3);  // at frames 41 and 51, and the release
}

TEST(Keyboard, HoldingAKeyShowsItsHintAndTypesItOnce) {
  Board b;
  b.input.tap(b.now(), row2(0).x, row2(0).y, 70);
  b.step(61);
  EXPECT_EQ(b.kb()->holdTimer, 61);
  auto* a = b->first<key>();
  b->each<key>([&](key& k) {
    if (k.letter == "a") a = &k;
  });
  EXPECT_EQ(a->pressed, 1);
  EXPECT_LT(a->depth, b->first<key>()->depth);  // drawn over its neighbours, hint and all
  b.step(10);
  EXPECT_EQ(b.text(), "a");
}

TEST(Keyboard, HardwareTypingGoesIntoTheSameBuffer) {
  Board b;
  b.press(row1(0));
  b.input.type(b.now(), "R2");
  b.step();
  b.input.key(b.now(), Key::Backspace);
  b.step();
  b.press(row1(1));
  EXPECT_EQ(b.text(), "qRw");
  // Its Enter closes the on-screen keyboard like the enter key.
  b.input.key(b.now(), Key::Enter);
  b.step();
  EXPECT_FALSE(b->exists<keyboard>());
  EXPECT_FALSE(b->exists<keyboard_key>());
  EXPECT_EQ(b.text(), "qRw");
}

}  // namespace
}  // namespace korv::testing
