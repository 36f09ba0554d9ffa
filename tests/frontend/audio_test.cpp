// The audio controller: one for the run, the front-end defaults, the tune per screen, the
// music switch and the master volume.
#include <gtest/gtest.h>

#include "battle/globals.h"
#include "frontend/sound.h"
#include "front_fixture.h"

namespace korv::testing {
namespace {

struct ScreenTune {
  const char* screen;
  bool menu_tune, battle_tune;
};

class TunePerScreen : public ::testing::TestWithParam<ScreenTune> {};

// Each screen is entered from the battle, where the battle tune plays, and from the
// menu, where the menu tune plays: the screen's own choice wins either way, and the
// screens that leave the music alone keep what was playing.
TEST_P(TunePerScreen, MusicFollowsTheScreen) {
  const ScreenTune& p = GetParam();
  for (const char* from : {"menu", "room_game"}) {
    Front f(from);
    f.step(2);
    const bool from_menu = std::string(from) == "menu";
    ASSERT_EQ(f.audio.is_playing("snd_backmenu"), from_menu);
    f->goto_screen(p.screen);
    f.step(2);
    const bool leaves_alone = tune_for_screen(p.screen).empty();
    EXPECT_EQ(f.audio.is_playing("snd_backmenu"), leaves_alone ? from_menu : p.menu_tune) << from;
    EXPECT_EQ(f.audio.is_playing("snd_backgame"), leaves_alone ? !from_menu : p.battle_tune) << from;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TunePerScreen,
    ::testing::Values(ScreenTune{"menu", true, false}, ScreenTune{"room_setup", true, false},
                      ScreenTune{"room_settings", true, false}, ScreenTune{"scores", true, false},
                      ScreenTune{"store", true, false}, ScreenTune{"room_game", false, true},
                      ScreenTune{"credit", false, false}),
    [](const ::testing::TestParamInfo<ScreenTune>& i) { return std::string(i.param.screen); });

TEST(Audio, StartUpPlaysNoTuneAndTheMenuStartsIt) {
  Front f("startup");
  f.step();  // passes on
  EXPECT_EQ(f.audio.count("play", "snd_backmenu"), 0);
  f->goto_screen("menu");
  f.step(2);
  EXPECT_TRUE(f.audio.is_playing("snd_backmenu"));
}

TEST(Audio, TheTuneStartsAgainWheneverItHasEnded) {
  Front f;
  f.step(2);
  f.audio.stop("snd_backmenu");  // as if it had played to its end
  f.step();
  EXPECT_TRUE(f.audio.is_playing("snd_backmenu"));
}

TEST(Audio, WithMusicOffNoScreenPlaysATune) {
  Front f;
  f.step(2);
  globals(*f).globalmenuses = 0;
  for (const char* s : {"menu", "room_game", "scores", "store", "room_setup"}) {
    f->goto_screen(s);
    f.step(3);
    EXPECT_FALSE(f.audio.is_playing("snd_backmenu")) << s;
    EXPECT_FALSE(f.audio.is_playing("snd_backgame")) << s;
  }
}

TEST(Audio, MasterVolumeFollowsTheSettingEveryFrame) {
  Front f;
  f.step();
  EXPECT_DOUBLE_EQ(f.audio.master_volume(), 1);
  globals(*f).globalses = 0.37;
  f.step();
  EXPECT_DOUBLE_EQ(f.audio.master_volume(), 0.37);
  f->goto_screen("room_game");
  f.step(2);
  EXPECT_DOUBLE_EQ(f.audio.master_volume(), 0.37);
}

TEST(Audio, ControllerIsMadeOnceWithTheDefaults) {
  Front f("startup");
  Globals& g = globals(*f);
  EXPECT_EQ(g.dif, 1);
  EXPECT_EQ(g.wind, 0);
  EXPECT_EQ(g.windspeed, 0);
  EXPECT_EQ(g.globalmenuses, 1);
  EXPECT_DOUBLE_EQ(g.globalses, 1);
  EXPECT_EQ(g.sound_image_index, 0);
  g.globalses = 0.5;
  g.globalmenuses = 0;
  for (const char* s : {"menu", "room_settings", "menu", "room_game", "menu"}) {
    f->goto_screen(s);
    f.step();
  }
  EXPECT_EQ(f->count<sound>(), 1);
  EXPECT_DOUBLE_EQ(g.globalses, 0.5);  // no second controller reset the settings
  EXPECT_EQ(g.globalmenuses, 0);
}

}  // namespace
}  // namespace korv::testing
