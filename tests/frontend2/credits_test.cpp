/*
 * Plays the credits screen frame by frame and compares it with the table that credit_schedule
 * returns. Each table entry names a release frame; from then on its objCredit climbs one pixel a
 * frame from y 480, while objControl counts the frames. The remaining tests cover the table's text
 * and widths, the underline, and the ways to leave and re-enter the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "frontend/config.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"

namespace korv::testing {
namespace {

std::vector<objCredit*> lines(Game& g) { return g.all<objCredit>(); }

// Returns the first line with exactly this text, or null before its release and after it has left,
// so tests use it to see whether a line is alive.
objCredit* line_with(Game& g, const std::string& text) {
  for (auto* c : g.all<objCredit>())
    if (c->text == text) return c;
  return nullptr;
}

TEST(Credits, EachLineIsReleasedOnItsFrameAtTheBottomCentre) {
  // With the build's contact address, and with one given: the line is there only with it.
  for (const std::string& contact : {std::string(config::kContactAddress), std::string("ada@korvinelda.test")}) {
    SCOPED_TRACE(contact);
    TestGame g;
    // Set before the screen starts, so the screen and the schedule walked below are built from the
    // same address.
    config::addresses(*g).contact = contact;
    g->add_screen("menu", [](Game&) {});
    g->add_screen("credit", build_credit);
    g->start("credit");
    int released = 0;
    for (const CreditLine& l : credit_schedule(contact)) {
      // Stops one frame short of the release, so the next single step is the release frame. With 1
      // frame run and a release at 20, this steps 18.
      g.step(static_cast<int>(l.frame - 1 - g->frame_count()));
      ASSERT_EQ(static_cast<int>(lines(*g).size()), released) << "before frame " << l.frame;
      g.step();
      objCredit* c = lines(*g).back();
      EXPECT_EQ(c->text, l.text);
      EXPECT_EQ(c->mode, l.mode);
      EXPECT_EQ(c->line, l.underlined ? 1 : 0);
      EXPECT_EQ(c->x, 400);
      EXPECT_EQ(c->y, 480);
      ++released;
    }
    EXPECT_EQ(released, contact.empty() ? 16 : 17);
    EXPECT_EQ(g->first<objControl>()->time, 500);
  }
}

TEST(Credits, TheProgrammeSaysWhatItShould) {
  const auto s = credit_schedule("ada@korvinelda.test");
  ASSERT_EQ(s.size(), 17u);
  EXPECT_EQ(s.front().text, "Korvinelda");
  EXPECT_EQ(s[1].text, "      By      ");
  EXPECT_EQ(s[2].text, "Ostrenvald");
  EXPECT_EQ(s[4].text, "How to play");
  EXPECT_EQ(s[15].text, "Contact: ada@korvinelda.test");
  EXPECT_EQ(s.back().text, "Thank you for playing!");
  // No address, no line that leads nowhere.
  for (const CreditLine& l : credit_schedule("")) EXPECT_EQ(l.text.find("Contact"), std::string::npos);
  EXPECT_EQ(s[13].top, c_red);
  EXPECT_EQ(s[13].bottom, c_white);
}

TEST(Credits, EveryLineFitsTheScreenInItsFont) {
  FrontGame g("credit");
  Canvas& cv = g->canvas();
  const char* fonts[] = {"fntBold", "fntNormal", "fntSmall"};
  for (const CreditLine& l : credit_schedule("ada@korvinelda.test")) {
    // The line's mode is used as the index here, so the order of the fonts array must match it: 0
    // is fntBold and 2 is fntSmall.
    cv.set_font(g->assets().font(fonts[l.mode]));
    EXPECT_LE(cv.text_width(l.text), 800 - 2 * 24) << l.text;
  }
}

TEST(Credits, LinesReleasedTwentyFramesApartStandTwentyPixelsApart) {
  FrontGame g("credit");
  g.step(300);
  const auto programme = credit_schedule("");
  auto* l1 = line_with(*g, programme[5].text);  // frame 240
  auto* l2 = line_with(*g, programme[6].text);  // frame 260
  ASSERT_TRUE(l1 && l2);
  EXPECT_EQ(l2->y - l1->y, 20);
}

TEST(Credits, ALineLeaves531FramesAfterItsRelease) {
  FrontGame g("credit");
  g.step(1);
  ASSERT_NE(line_with(*g, "Korvinelda"), nullptr);
  g.step(530);
  EXPECT_NE(line_with(*g, "Korvinelda"), nullptr);
  g.step(1);
  EXPECT_EQ(line_with(*g, "Korvinelda"), nullptr);
  // This makes 1132 frames in all. The last line, released at 500, is gone by 1031.
  g.step(600);
  EXPECT_TRUE(lines(*g).empty());  // the programme has ended; the screen stays until touched
  EXPECT_EQ(g.screen(), "credit");
}

TEST(Credits, UnderlineShrinksThroughZeroAndWidensAgain) {
  FrontGame g("credit");
  g.step(60);
  objCredit* author = line_with(*g, "Ostrenvald");
  ASSERT_NE(author, nullptr);
  EXPECT_EQ(author->linex, 399);  // drawn once, in its release frame
  // linex drops by one a frame and is not clamped: 399 more frames take it to 0, and a further 100
  // to -100.
  g.step(399);
  EXPECT_EQ(author->linex, 0);
  EXPECT_NEAR(author->y, 480 - 399, 1e-9);  // vanishes about 80 px below the top
  g.step(100);
  EXPECT_EQ(author->linex, -100);
}

TEST(Credits, AnyTouchLeavesForTheMenuAtOnceWithABeep) {
  // The three moments are the very first frame, early in the programme, and after the last release
  // at 500 while late lines are still climbing.
  for (long at : {0L, 5L, 700L}) {
    FrontGame g("credit");
    g.step(static_cast<int>(at));
    g.input.tap(at, 10, 10);
    g.step();
    EXPECT_EQ(g.screen(), "menu") << at;
    EXPECT_EQ(g.beeps(), 1) << at;
  }
}

TEST(Credits, HoldingTheTouchLeaves) {
  FrontGame g("credit");
  g.input.touch_down(0, 10, 10);
  g.step(3);
  EXPECT_EQ(g.screen(), "menu");
}

TEST(Credits, ComingBackStartsTheProgrammeAgain) {
  FrontGame g("credit");
  g.step(200);
  g->goto_screen("menu");
  g.step();
  g->goto_screen("credit");
  // One of the two steps goes to the screen change, so the new control has counted 1. A surviving
  // one would be past 200.
  g.step(2);
  EXPECT_EQ(g->first<objControl>()->time, 1);
  EXPECT_EQ(lines(*g).size(), 1u);
}

}  // namespace
}  // namespace korv::testing
