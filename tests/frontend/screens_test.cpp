// The screen graph: the fixed order and every way from one screen to another.
#include <gtest/gtest.h>

#include "battle/cannoncontroller.h"
#include "frontend/internet.h"
#include "frontend/menu.h"
#include "frontend/online.h"
#include "frontend/sound.h"
#include "front_fixture.h"
#include "player/pause.h"

namespace korv::testing {
namespace {

TEST(Screens, FixedOrderHasSettingsRightAfterTheMenu) {
  Front f("startup");
  auto names = f->screen_names();
  ASSERT_GE(names.size(), 8u);
  EXPECT_EQ(names.front(), "startup");
  auto menu = std::find(names.begin(), names.end(), "menu");
  ASSERT_NE(menu, names.end());
  EXPECT_EQ(*(menu + 1), "room_settings");
  for (const char* n : {"room_setup", "credit", "room_game", "scores", "store"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(Screens, StartUpPassesOnInItsFirstFrameAndMakesTheAudioController) {
  Front f("startup");
  EXPECT_EQ(f->count<sound>(), 1);
  f.step();
  EXPECT_EQ(f.screen(), f->screen_names()[1]);
  f->goto_screen("menu");
  f.step(2);
  EXPECT_EQ(f.screen(), "menu");
  EXPECT_EQ(f->count<sound>(), 1);
}

struct MenuEdge {
  int row;
  const char* to;  // empty: the game ends
  double column = kMenuButtonX;  // the button's home x ("Online" shares the first row)
};

class MenuButtons : public ::testing::TestWithParam<MenuEdge> {};

// Forty frames in, every button is on the screen and none has settled yet.
TEST_P(MenuButtons, ReleaseFiresWhileStillSliding) {
  Front f;
  f.step(40);
  menu_button* b = nullptr;
  f->each<menu_button>([&](menu_button& m) {
    if (m.y == kMenuButtonY[GetParam().row] && m.xn == GetParam().column) b = &m;
  });
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->move, 1);
  ASSERT_NE(b->x, b->xn);  // not home yet ("Online" comes from the right)
  double px = b->x + b->sprite->w / 2.0;
  f.input.tap(f.now(), px, b->y + kMenuButtonH / 2.0);
  f.step();
  if (*GetParam().to) {
    EXPECT_EQ(f.screen(), GetParam().to);
  } else {
    EXPECT_TRUE(f->finished());
  }
  EXPECT_EQ(f.audio.count("play", "ui_beep"), 1);
}

INSTANTIATE_TEST_SUITE_P(Edges, MenuButtons,
                         ::testing::Values(MenuEdge{0, "room_setup"}, MenuEdge{1, "room_settings"},
                                           MenuEdge{2, "credit"}, MenuEdge{3, ""},
                                           MenuEdge{0, "online", kOnlineButtonX}),
                         [](const ::testing::TestParamInfo<MenuEdge>& i) {
                           return *i.param.to ? std::string(i.param.to) : std::string("exit");
                         });

TEST(Screens, MenuButtonsSlideHomeOnTimeAndRestartOnEveryVisit) {
  Front f;
  auto settled = [&](int row) {
    bool home = false;
    f->each<menu_button>([&](menu_button& m) {
      if (m.y == kMenuButtonY[row] && m.xn == kMenuButtonX) home = m.x == m.xn && m.move == 0;
    });
    return home;
  };
  // Single player starts 640 to the left and slides for 55 frames; settings starts
  // sliding in the fifth frame, when its wait runs out, and slides 1280 in 62.
  f.step(54);
  EXPECT_FALSE(settled(0));
  f.step(1);
  EXPECT_TRUE(settled(0));
  f.step(5 + 62 - 1 - 55 - 1);
  EXPECT_FALSE(settled(1));
  f.step(1);
  EXPECT_TRUE(settled(1));

  f->goto_screen("room_settings");
  f.step();
  f->goto_screen("menu");
  f.step();
  EXPECT_FALSE(settled(0));
}

TEST(Screens, ReleaseOutsideEveryButtonDoesNothing) {
  Front f;
  f.step(120);
  f.tap(kMenuButtonX - 5, kMenuButtonY[0] + 10);
  f.tap(kMenuButtonX + 10, kMenuButtonY[0]);  // on the top edge: strictly inside only
  EXPECT_EQ(f.screen(), "menu");
  EXPECT_FALSE(f->finished());
}

TEST(Screens, SetupBackAndAcceptAndSettingsAccept) {
  Front f("room_setup");
  f.tap(300, 410);  // back
  EXPECT_EQ(f.screen(), "menu");

  f->goto_screen("room_setup");
  f.step();
  f.tap(500, 410);  // accept
  EXPECT_EQ(f.screen(), "room_game");
  EXPECT_EQ(f->count<cannoncontroller>(), 1);

  f->goto_screen("room_settings");
  f.step();
  f.tap(500, 400);  // accept goes to the screen before it: the menu
  EXPECT_EQ(f.screen(), "menu");
}

TEST(Screens, ConnectionPanelEndsOrRestarts) {
  Front f;
  f->create<internet>(400, 240);
  f.tap(395, 300);  // the gap between the halves
  f.tap(300, 230);  // above the panel's press areas
  EXPECT_TRUE(f->exists<internet>());
  EXPECT_FALSE(f->finished());
  f.tap(500, 300);  // right half: retry
  EXPECT_EQ(f.screen(), "menu");
  EXPECT_FALSE(f->exists<internet>());  // the screen started again without it
  f->create<internet>(400, 240);
  f.tap(250, 250);  // left half: exit
  EXPECT_TRUE(f->finished());
}

}  // namespace
}  // namespace korv::testing
