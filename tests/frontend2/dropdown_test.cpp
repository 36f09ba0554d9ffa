/*
 * Operates drop-down menus through scripted touches and checks the fields they leave behind.
 * MenuGame builds one menu and turns a tap into a single frame, so a test can read the state
 * straight after each touch. Opening and choosing happen on the release, scrolling on the press.
 * The last test puts two overlapping menus under a dropdown_control and follows the chosen values
 * into the panel.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "frontend/dropdown.h"

namespace korv::testing {
namespace {

// A menu at (100, 50): head 100..406 x 50..83, row i at y = 50 + 34 i, scroll bar at x 406..470.
struct MenuGame : TestGame {
  dropdown_menu* menu = nullptr;
  explicit MenuGame(int options, int rows = 5) {
    menu = ddm_create_menu(*game, 100, 50, std::string("none"), rows, 0, 1, nullptr);
    // Options are the numbers from 1 up, so in an unscrolled list the value equals its row number:
    // row 3 holds 3.0.
    for (int i = 0; i < options; ++i) ddm_add_option(*menu, static_cast<double>(i + 1));
  }
  // A tap on the next frame, then that frame runs.
  void tap(double x, double y) {
    input.tap(game->frame_count(), x, y);
    step();
  }
  // Gives the middle of a 34 px row, with the head as row 0. Row 3 covers 152 to 186 and yields
  // 169.
  double row_y(int i) const { return 50 + 34 * i + 17; }
};

TEST(Dropdown, ReleaseOnHeadOpensAndClosesWithoutChoosing) {
  MenuGame g(5);
  g.tap(150, 60);
  EXPECT_EQ(g.menu->menuOpened, 1);
  g.tap(150, 60);
  EXPECT_EQ(g.menu->menuOpened, 0);
  EXPECT_EQ(ddm_text(ddm_get_selection(*g.menu)), "none");  // the initial value, not an option
}

TEST(Dropdown, MenuWithoutOptionsNeverOpens) {
  MenuGame g(0);
  g.tap(150, 60);
  EXPECT_EQ(g.menu->menuOpened, 0);
}

TEST(Dropdown, ReleaseOnRowChoosesItAndClosesReleaseElsewhereKeepsItOpen) {
  MenuGame g(5);
  g.tap(150, 60);
  g.tap(700, 400);  // outside head and rows
  EXPECT_EQ(g.menu->menuOpened, 1);
  g.tap(150, g.row_y(3));
  EXPECT_EQ(g.menu->menuOpened, 0);
  EXPECT_EQ(ddm_get_selection(*g.menu), DdmValue(3.0));
}

TEST(Dropdown, OpeningActsOnTheReleaseNotThePress) {
  MenuGame g(5);
  g.input.touch_down(0, 150, 60);
  g.step();
  EXPECT_EQ(g.menu->menuOpened, 0);
  g.input.touch_up(1);
  g.step();
  EXPECT_EQ(g.menu->menuOpened, 1);
}

TEST(Dropdown, NoScrollBarWhenEveryOptionHasARow) {
  MenuGame g(5);
  g.tap(150, 60);
  g.menu->scrollPosition = 2;  // whatever got there, a list that fits shows from its start
  g.step();
  EXPECT_EQ(g.menu->drawScroll, 0);
  EXPECT_EQ(g.menu->scrollPosition, 0);
}

TEST(Dropdown, ScrollButtonsStopAtBothEndsAndActOnThePress) {
  MenuGame g(8);
  g.tap(150, 60);
  ASSERT_EQ(g.menu->drawScroll, 1);
  // Aims at the middle of the 64 px wide bar, x 438. The list spans y 84 to 254, so 114 falls on
  // the upper button and 224 on the lower one.
  const double bar_x = 100 + 306 + 32;
  const double up_y = 50 + 34 + 30, down_y = 50 + 34 + 5 * 34 - 30;
  // Six taps are twice what is needed: the position must stop at 8 - 5 = 3, where the last option
  // fills the last row.
  for (int i = 0; i < 6; ++i) g.tap(bar_x, down_y);
  EXPECT_EQ(g.menu->scrollPosition, 3);  // 8 options, 5 rows
  EXPECT_EQ(g.menu->menuOpened, 1);      // scrolling leaves the list open
  g.tap(150, g.row_y(1));                // the first visible row now shows option 4
  EXPECT_EQ(ddm_get_selection(*g.menu), DdmValue(4.0));
  g.tap(150, 60);
  for (int i = 0; i < 6; ++i) g.tap(bar_x, up_y);
  EXPECT_EQ(g.menu->scrollPosition, 0);
  g.input.touch_down(g->frame_count(), bar_x, down_y);
  g.step();
  EXPECT_EQ(g.menu->scrollPosition, 1);  // on the press, before any release
}

TEST(Dropdown, AtLeastThreeRows) {
  struct Case { int asked, rows; };
  for (Case c : {Case{1, 3}, Case{2, 3}, Case{3, 3}, Case{7, 7}}) {
    // Ten options exceed the largest row count tried, so the list's length cannot be what limits
    // the rows.
    MenuGame g(10, c.asked);
    EXPECT_EQ(g.menu->maxScroll, c.rows) << c.asked;
    EXPECT_EQ(g.menu->visible_rows(), c.rows) << c.asked;
  }
}

TEST(Dropdown, AutoSortKeepsTheListOrderedNumbersBeforeTexts) {
  TestGame g;
  dropdown_menu* up = ddm_create_menu(*g.game, 0, 0, 0.0, 5, 1, 1, nullptr);
  dropdown_menu* down = ddm_create_menu(*g.game, 0, 0, 0.0, 5, 1, 0, nullptr);
  // The values arrive out of order and mixed in type, so each insertion has to find its place. The
  // descending list is the exact reverse, which puts texts before numbers.
  for (const DdmValue& v : {DdmValue(30.0), DdmValue(std::string("b")), DdmValue(3.0), DdmValue(std::string("a"))}) {
    ddm_add_option(*up, v);
    ddm_add_option(*down, v);
  }
  std::vector<DdmValue> asc{3.0, 30.0, std::string("a"), std::string("b")};
  EXPECT_EQ(up->list, asc);
  EXPECT_EQ(down->list, std::vector<DdmValue>(asc.rbegin(), asc.rend()));
  EXPECT_EQ(up->totalSelections, 4);
}

TEST(Dropdown, SettingsReplaceOnlyWhatIsGiven) {
  TestGame g;
  dropdown_menu* m = ddm_create_menu(*g.game, 0, 0, 0.0, 5, 0, 1, nullptr);
  ddm_settings(*m, 200, kDdmKeep, 0.5, std::nullopt, c_red);
  EXPECT_EQ(m->buttonWidth, 200);
  EXPECT_EQ(m->buttonHeight, 34);
  EXPECT_EQ(m->menuAlpha, 0.5);
  EXPECT_EQ(m->buttonColor, (Color{0, 79, 5}));
  EXPECT_EQ(m->scrollColor, c_red);
}

TEST(Dropdown, MouseInAreaIncludesTheEdges) {
  MenuGame g(1);
  g.input.touch_move(0, 10, 20);
  g.step();
  // The pointer at (10, 20) is the top left corner of the first area and the bottom right corner
  // of the second. The third starts one pixel too far right.
  EXPECT_EQ(mouse_in_area(*g.menu, 10, 20, 30, 40), 1);
  EXPECT_EQ(mouse_in_area(*g.menu, 0, 0, 10, 20), 1);
  EXPECT_EQ(mouse_in_area(*g.menu, 11, 0, 30, 40), 0);
}

TEST(DropdownPanel, ChoicesReachThePanelAndAnOpenListOwnsItsRelease) {
  FrontGame g("room_dropdown");
  auto* panel = g->first<dropdown_control>();
  ASSERT_NE(panel, nullptr);
  g.step();
  EXPECT_EQ(panel->aaa, DdmValue(10.0));
  EXPECT_EQ(panel->color, c_red);

  auto menus = g->all<dropdown_menu>();
  ASSERT_EQ(menus.size(), 2u);
  dropdown_menu* rounds = menus[0];
  dropdown_menu* colors = menus[1];
  auto tap = [&](double x, double y) { g.input.tap(g->frame_count(), x, y); g.step(); };
  tap(300, 110);  // the rounds head
  ASSERT_EQ(rounds->menuOpened, 1);
  // The tap lands at y 174, inside row 2 of the open list (164 to 198) and also inside the colour
  // head that starts at 144. If the open list did not claim the release, the colour menu would
  // open too.
  tap(300, 96 + 2 * 34 + 10);  // row 2, "5", which lies over the colour menu's head
  EXPECT_EQ(rounds->menuOpened, 0);
  EXPECT_EQ(colors->menuOpened, 0);
  // The panel is read one frame after the choice, so the result does not hang on whether the menu
  // or the panel updates first.
  g.step();
  EXPECT_EQ(panel->aaa, DdmValue(5.0));

  tap(300, 160);                    // the colour head
  tap(300, 144 + 2 * 34 + 10);      // row 2, "Blue"
  g.step();
  EXPECT_EQ(panel->color, c_blue);
}

}  // namespace
}  // namespace korv::testing
