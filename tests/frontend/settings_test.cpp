// The settings: the volume slider's mapping and drag rule, the music switch, the
// vibration switch, defaults, and the screen opening on the stored values.
#include <gtest/gtest.h>

#include "battle/globals.h"
#include "frontend/remembered.h"
#include "frontend/settings.h"
#include "runtime/services.h"
#include "front_fixture.h"

namespace korv::testing {
namespace {

constexpr double kTrackY = 134;

struct Settings : Front {
  Settings() : Front("room_settings") { step(); }
  setting_handler* knob() { return game->first<setting_handler>(); }
  Globals& g() { return globals(*game); }
};

TEST(Settings, SliderMapsKnobToVolumeInHundredths) {
  struct Case {
    double px;
    double knob_x;
    double volume;
  } cases[] = {
      {270, 270, 0},     {570, 570, 1},    {420, 420, 0.5},   {271, 271, 0},
      {272, 272, 0.01},  {256, 270, 0},    {584, 570, 1},     // the band reaches past both ends
      {100, 270, 0},     {790, 570, 1},                        // dragged beyond: pinned
  };
  for (const Case& c : cases) {
    Settings s;
    s.input.touch_down(s.now(), 400, kTrackY);
    s.input.touch_move(s.now() + 1, c.px, kTrackY);
    s.step(3);
    EXPECT_DOUBLE_EQ(s.knob()->x, c.knob_x) << c.px;
    EXPECT_DOUBLE_EQ(s.g().globalses, c.volume) << c.px;
    EXPECT_DOUBLE_EQ(s.audio.master_volume(), c.volume) << c.px;
  }
}

TEST(Settings, APressInTheBandMakesTheKnobJump) {
  Settings s;
  s.tap(300, 140);
  EXPECT_DOUBLE_EQ(s.knob()->x, 300);
  EXPECT_DOUBLE_EQ(s.g().globalses, 0.1);
  s.tap(300, 148);  // the band's bottom edge is outside
  s.tap(255, 134);
  EXPECT_DOUBLE_EQ(s.knob()->x, 300);
}

TEST(Settings, ADragEndsWithItsTouchWhereverThatIsLetGo) {
  Settings s;
  s.input.touch_down(s.now(), 500, kTrackY);
  s.input.touch_move(s.now() + 1, 350, 300);  // off the band, far below: still dragging
  s.step(2);
  EXPECT_EQ(s.knob()->press, 1);
  EXPECT_DOUBLE_EQ(s.knob()->x, 350);
  s.input.touch_up(s.now());
  s.step();
  EXPECT_EQ(s.knob()->press, 0);
  // Ending the drag starts the menu tune again so the new volume is heard.
  EXPECT_GE(s.audio.count("play", "snd_backmenu"), 2);
  s.input.touch_move(s.now(), 330, 300);  // a mouse moving on with no button held
  s.step();
  EXPECT_DOUBLE_EQ(s.knob()->x, 350);
  EXPECT_DOUBLE_EQ(s.g().globalses, 0.27);
}

TEST(Settings, MusicSwitchOffSilencesEverythingAndOnBringsTheTuneBack) {
  Settings s;
  s.audio.play("ui_beep");
  s.tap(500, 200);  // off
  EXPECT_EQ(s.g().globalmenuses, 0);
  EXPECT_EQ(s.g().sound_image_index, 1);
  EXPECT_FALSE(s.audio.is_playing("ui_beep"));
  EXPECT_FALSE(s.audio.is_playing("snd_backmenu"));
  EXPECT_DOUBLE_EQ(s.g().globalses, 1);  // the volume is left as it was
  s.step(5);
  EXPECT_FALSE(s.audio.is_playing("snd_backmenu"));
  s.tap(315, 200);  // on
  EXPECT_EQ(s.g().globalmenuses, 1);
  EXPECT_EQ(s.g().sound_image_index, 0);
  s.step();
  EXPECT_TRUE(s.audio.is_playing("snd_backmenu"));
}

TEST(Settings, VibrationSwitchesOnAndOffAndTouchesNothingElse) {
  Settings s;
  auto vib = [&] { return s->first<setting_vib_button>()->image_index; };
  EXPECT_EQ(vib(), 0);  // on at first
  const Globals before = s.g();
  s.tap(500, 260);  // off
  EXPECT_EQ(vib(), 1);
  EXPECT_FALSE(vibration_on(*s));
  s.step();
  EXPECT_FALSE(services(*s).vibration) << "the device's buzz follows the switch";
  EXPECT_EQ(s.g().globalmenuses, before.globalmenuses);
  EXPECT_DOUBLE_EQ(s.g().globalses, before.globalses);
  s.tap(500, 400);  // accept, and back: still off
  s->goto_screen("room_settings");
  s.step();
  EXPECT_EQ(vib(), 1);
  s.tap(315, 260);  // on
  EXPECT_EQ(vib(), 0);
  EXPECT_TRUE(vibration_on(*s));
  EXPECT_EQ(s.audio.count("play", "ui_beep"), 3);
}

TEST(Settings, DefaultsRestoreFullVolumeMusicAndVibration) {
  Settings s;
  s.tap(300, kTrackY);
  s.tap(500, 200);
  s.tap(500, 260);
  ASSERT_EQ(s.g().globalmenuses, 0);
  ASSERT_FALSE(vibration_on(*s));
  s.tap(290, 405);  // defaults
  EXPECT_DOUBLE_EQ(s.knob()->x, 570);
  EXPECT_DOUBLE_EQ(s.g().globalses, 1);
  EXPECT_EQ(s.g().globalmenuses, 1);
  EXPECT_EQ(s.g().sound_image_index, 0);
  EXPECT_EQ(s->first<setting_sound_button>()->image_index, 0);
  EXPECT_TRUE(vibration_on(*s));
  EXPECT_EQ(s->first<setting_vib_button>()->image_index, 0);
  s.step();
  EXPECT_TRUE(s.audio.is_playing("snd_backmenu"));
}

TEST(Settings, ReopeningShowsTheStoredValues) {
  Settings s;
  s.tap(390, kTrackY);  // 40
  s.tap(500, 200);      // music off
  s.tap(500, 400);      // accept: back to the menu
  ASSERT_EQ(s.screen(), "menu");
  s->goto_screen("room_settings");
  s.step();
  EXPECT_DOUBLE_EQ(s.knob()->x, 390);
  EXPECT_DOUBLE_EQ(s.g().globalses, 0.4);
  EXPECT_EQ(s->first<setting_sound_button>()->image_index, 1);
  EXPECT_EQ(remembered(*s).number("volume"), 40);
  EXPECT_EQ(remembered(*s).number("music"), 0);
}

TEST(Settings, ARunStartsWithTheRememberedVolumeAndMusic) {
  TestGame t(1, true);
  ASSERT_TRUE(remembered(*t).set("volume", 25L));
  ASSERT_TRUE(remembered(*t).set("music", 0L));
  t->start("menu");
  t.step(3);
  EXPECT_DOUBLE_EQ(globals(*t).globalses, 0.25);
  EXPECT_DOUBLE_EQ(t.audio.master_volume(), 0.25);
  EXPECT_EQ(globals(*t).sound_image_index, 1);
  EXPECT_FALSE(t.audio.is_playing("snd_backmenu"));
}

}  // namespace
}  // namespace korv::testing
