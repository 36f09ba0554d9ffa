// Sound through SDL2_mixer. The device opens when open() is called (the desktop window does
// so before its first frame) or else when the first sound plays (a browser's sound takes a
// while to set up, which the first frame does not wait for); a sound of the Assets
// is handed to the mixer the first time it is played (in the device's format, converted once
// if need be) and played on a free mixer channel. Without a sound device the dummy driver
// takes over, so the game runs, silently, on the same code path.
#pragma once
#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/assets.h"
#include "runtime/audio.h"

namespace korv::platform {

class SdlAudio final : public Audio {
 public:
  explicit SdlAudio(const Assets& assets);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void play(const std::string& name) override;
  void loop(const std::string& name) override;
  void stop(const std::string& name) override;
  void stop_all() override;
  bool is_playing(const std::string& name) const override;
  void set_master_volume(double v) override;
  double master_volume() const override { return volume_; }

  // Opens the device now if it was not yet: true when a mixer runs (a device or the dummy driver).
  bool open();
  bool on_dummy() const { return on_dummy_; }   // no device was there: silence
  int clip_count() const { return static_cast<int>(clips_.size()); }  // sounds handed to the mixer so far

 private:
  struct Clip {
    std::vector<std::uint8_t> data;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  bool open_mixer();
  // The sound's clip, made on its first play; null for no sound by that name.
  const Clip* clip(const std::string& name);
  void load(const Sound& s);
  void start(const std::string& name, int loops);

  const Assets& assets_;
  bool tried_ = false;  // the device was asked for
  bool open_ = false;
  bool on_dummy_ = false;
  double volume_ = 1;
  std::unordered_map<std::string, Clip> clips_;
  std::vector<const Mix_Chunk*> channel_chunk_;  // what each channel was last given
};

}  // namespace korv::platform
