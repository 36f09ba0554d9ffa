// The mixer backend: sounds play by name for their length, and without a sound device the
// dummy driver takes over so the game runs silently.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>

#include "platform/sdl_audio.h"

namespace korv::platform {
namespace {

Assets tone_assets() {
  Assets a;
  Sound s;
  s.name = "tone";
  s.pcm.resize(Sound::kSoundRate / 2);  // half a second
  for (std::size_t i = 0; i < s.pcm.size(); ++i)
    s.pcm[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
  a.add_sound(s);
  // Made only when first played.
  a.add_sound_on_first_use("late_tone", [s] {
    Sound late = s;
    late.name = "late_tone";
    return late;
  });
  return a;
}

TEST(SdlAudio, NoDeviceFallsBackToSilence) {
  // A driver that does not exist stands in for a machine without sound.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  Assets assets = tone_assets();
  {
    SdlAudio audio(assets);
    ASSERT_TRUE(audio.open());
    EXPECT_TRUE(audio.on_dummy());
    // A sound goes to the mixer when first played.
    EXPECT_EQ(audio.clip_count(), 0);
    audio.set_master_volume(0.5);
    EXPECT_EQ(audio.master_volume(), 0.5);
    audio.play("tone");
    audio.play("not_a_sound");
    EXPECT_EQ(audio.clip_count(), 1);
    EXPECT_TRUE(audio.is_playing("tone"));
    EXPECT_FALSE(audio.is_playing("not_a_sound"));
    audio.stop("tone");
    EXPECT_FALSE(audio.is_playing("tone"));
    EXPECT_FALSE(audio.is_playing("late_tone"));
    audio.play("late_tone");
    EXPECT_TRUE(audio.is_playing("late_tone"));
    EXPECT_EQ(audio.clip_count(), 2);
    audio.loop("tone");
    SDL_Delay(600);  // longer than the tone: a looping sound goes on
    EXPECT_TRUE(audio.is_playing("tone"));
    audio.stop_all();
    EXPECT_FALSE(audio.is_playing("tone"));
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace korv::platform
