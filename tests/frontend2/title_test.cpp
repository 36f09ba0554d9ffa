#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "runtime/assets.h"

namespace korv::testing {
namespace {

logoAnimation* logo(FrontGame& g) { return g->first<logoAnimation>(); }

bool row_home(const logoAnimation& a) {
  for (int i = 0; i < logoAnimation::n; ++i)
    if (a.char_x[i] != a.midx[i] || a.char_y[i] != a.midy[i]) return false;
  return true;
}

TEST(Title, HomesAndStartsFollowTheRowWidth) {
  FrontGame g("title");
  logoAnimation* a = logo(g);
  ASSERT_NE(a, nullptr);
  Canvas& cv = g->canvas();
  cv.set_font(g->assets().font("fnt_title"));
  EXPECT_GT(a->wid, 200);  // the title font is real, not a stand-in
  EXPECT_EQ(a->wid, cv.text_width("KORVINELD"));
  EXPECT_EQ(cv.text_width("x"), 0);  // lower case is not in the font
  EXPECT_EQ(cv.text_width(" "), 0);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(a->char_str[i], std::string(1, "KORVINELD"[i]));
    EXPECT_DOUBLE_EQ(a->midx[i], 400 - a->wid / 1.7 + a->wid * i / 8);
    EXPECT_EQ(a->midy[i], 240);
    double len = 640 + 140 * i, d = 2 * 3.14159265358979323846 * i / 9;
    EXPECT_NEAR(a->char_x[i] - a->midx[i], len * std::cos(d), 1e-9);
    EXPECT_NEAR(a->char_y[i] - a->midy[i], -len * std::sin(d), 1e-9);
  }
  // Shifted left of centre, leaving room for the tenth letter.
  EXPECT_NEAR((a->midx[0] + a->midx[8]) / 2, 400 - a->wid * (1 / 1.7 - 0.5), 1e-9);
}

TEST(Title, EveryGlyphOfTheStripHasInkAndItsOwnWidth) {
  FrontGame g("title");
  Canvas& cv = g->canvas();
  cv.set_font(g->assets().font("fnt_title"));
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ:;,.")) EXPECT_GT(cv.text_width(std::string(1, c)), 0) << c;
  // Proportional: a narrow letter is narrower than a wide one.
  EXPECT_LT(cv.text_width("I"), cv.text_width("M"));
  EXPECT_LT(cv.text_width("."), cv.text_width("O"));
}

TEST(Title, FlyInBringsEveryLetterHomeUprightThenTheClashStarts15FramesLater) {
  FrontGame g("title");
  logoAnimation* a = logo(g);
  ASSERT_TRUE(g.step_until([&] { return row_home(*a); }, 2000));
  long home_at = g->frame_count();
  for (double ang : a->char_ang) EXPECT_EQ(ang, 0);
  EXPECT_EQ(a->charx_created, 0);
  // The last moving frame, one before the row stood home, armed the 15-frame timer; the
  // clash's first update runs in the frame the timer fires.
  g.step(13);
  EXPECT_EQ(a->charx_created, 0);
  g.step(1);
  EXPECT_EQ(a->charx_created, 1) << "home at frame " << home_at;
  EXPECT_EQ(a->charx_x[0], -100 + 15);
  EXPECT_EQ(a->charx_x[1], 900 - 15);
  EXPECT_EQ(a->charx_y[0], 240);
  EXPECT_EQ(a->charx_dx[0], 15);
  EXPECT_EQ(a->charx_dx[1], -15);
  EXPECT_EQ(a->xwid, 0);
}

TEST(Title, FlyInIsTheSameWhateverTheSeed) {
  FrontGame g1("title", 1), g2("title", 99);
  g1.step(120);
  g2.step(120);
  EXPECT_EQ(logo(g1)->char_x, logo(g2)->char_x);
  EXPECT_EQ(logo(g1)->char_y, logo(g2)->char_y);
}

TEST(Title, TheInvisibleLeftGlyphTriggersTheClashAndBothComeToRestBesideTheRow) {
  FrontGame g("title");
  logoAnimation* a = logo(g);
  ASSERT_TRUE(g.step_until([&] { return a->charx_created == 1; }, 2000));
  const double D = a->wid / 2;
  ASSERT_TRUE(g.step_until([&] { return a->charx_clashed == 1; }, 200));
  // The left glyph came 15 px a frame from -100: it is the first inside the clash distance.
  EXPECT_LT(std::abs(400 - a->charx_x[0]), D);
  EXPECT_EQ(a->charx_dx[0], -10);
  EXPECT_GT(std::abs(400 - a->charx_x[1]), D);
  EXPECT_EQ(a->charx_xtar[0], 400 - D);
  EXPECT_EQ(a->charx_xtar[1], 400 + D);
  bool jumped = false;
  for (double dy : a->char_dy) jumped = jumped || dy < 0;
  EXPECT_TRUE(jumped);
  ASSERT_TRUE(g.step_until([&] { return a->charx_dx[0] == 0 && a->charx_dx[1] == 0; }, 600));
  EXPECT_EQ(a->charx_x[0], 400 - D);
  EXPECT_EQ(a->charx_x[1], 400 + D);  // drawn at +10: just right of the ninth letter
  EXPECT_EQ(g.screen(), "title");
}

TEST(Title, RowLandsThenFallsAndTheMenuOpensSilently) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    FrontGame g("title", seed);
    logoAnimation* a = logo(g);
    ASSERT_TRUE(g.step_until([&] { return a->charx_created == 2; }, 3000)) << seed;
    // Phase 2 starts only once the row has landed; its first fall step has just run.
    for (int i = 0; i < logoAnimation::n; ++i) EXPECT_NEAR(a->char_y[i], a->midy[i] + 0.1, 0.1);
    ASSERT_TRUE(g.step_until([&] { return g.screen() == "menu"; }, 1000)) << seed;
    EXPECT_EQ(g.beeps(), 0);
  }
}

TEST(Title, SkipInputsLeaveFromEveryPhaseWithABeep) {
  enum class How { Touch, Enter, Space, Escape };
  for (int phase = 0; phase < 3; ++phase) {
    for (How how : {How::Touch, How::Enter, How::Space, How::Escape}) {
      FrontGame g("title");
      logoAnimation* a = logo(g);
      ASSERT_TRUE(g.step_until([&] { return a->charx_created == phase; }, 3000));
      long f = g->frame_count();
      switch (how) {
        case How::Touch: g.input.touch_down(f, 700, 40); break;
        case How::Enter: g.input.key(f, Key::Enter); break;
        case How::Space: g.input.key(f, Key::Space); break;
        case How::Escape: g.input.key(f, Key::Escape); break;
      }
      g.step();
      EXPECT_EQ(g.screen(), "menu") << "phase " << phase << " input " << static_cast<int>(how);
      EXPECT_EQ(g.beeps(), 1) << "phase " << phase << " input " << static_cast<int>(how);
    }
  }
}

TEST(Title, OtherKeysDoNotSkip) {
  FrontGame g("title");
  g.input.key(3, Key::Left);
  g.input.key(4, Key::T);
  g.input.any_key(5, 3);
  g.step(20);
  EXPECT_EQ(g.screen(), "title");
  EXPECT_EQ(g.beeps(), 0);
}

}  // namespace
}  // namespace korv::testing
