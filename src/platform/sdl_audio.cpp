#include "platform/sdl_audio.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace korv::platform {

namespace {

constexpr int kChannels = 32;

}  // namespace

SdlAudio::SdlAudio(const Assets& assets) : assets_(assets) {}

bool SdlAudio::open() {
  if (tried_) return open_;
  tried_ = true;
  if (!open_mixer()) {
    // No device (or no driver): the dummy driver plays in real time into nothing.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    on_dummy_ = true;
    if (!open_mixer()) return false;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  channel_chunk_.assign(kChannels, nullptr);
  Mix_MasterVolume(static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5));
  return true;
}

SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::open_mixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Mono at the synthesizer's rate and format: the sounds then play straight from the
  // game's own buffers, with no converted copies.
  if (Mix_OpenAudio(Sound::kSoundRate, AUDIO_S16SYS, 1, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void SdlAudio::load(const Sound& s) {
  if (s.pcm.empty()) return;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&freq, &format, &channels)) return;
  Clip& clip = clips_[s.name];
  if (freq == Sound::kSoundRate && format == AUDIO_S16SYS && channels == 1) {
    // Mix_QuickLoad_RAW only reads the bytes, which live as long as the Assets.
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(s.pcm.data()));
    clip.chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(s.pcm.size() * sizeof(std::int16_t)));
    if (!clip.chunk) clips_.erase(s.name);
    return;
  }
  // Mix_QuickLoad_RAW neither copies nor converts: convert here and keep the bytes.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, Sound::kSoundRate, format, static_cast<Uint8>(channels), freq) < 0)
    return;
  std::size_t bytes = s.pcm.size() * sizeof(std::int16_t);
  clip.data.assign(bytes * static_cast<std::size_t>(cvt.len_mult), 0);
  std::memcpy(clip.data.data(), s.pcm.data(), bytes);
  cvt.buf = clip.data.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    clips_.erase(s.name);
    return;
  }
  clip.data.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  clip.chunk = Mix_QuickLoad_RAW(clip.data.data(), static_cast<Uint32>(clip.data.size()));
  if (!clip.chunk) clips_.erase(s.name);
}

const SdlAudio::Clip* SdlAudio::clip(const std::string& name) {
  if (!open()) return nullptr;
  auto it = clips_.find(name);
  if (it != clips_.end()) return &it->second;
  // First played now: the sound is made if it has not been yet (the assets keep it, so the
  // mixer may read it for as long as this lives).
  if (!assets_.has_sound(name)) return nullptr;
  load(*assets_.sound(name));
  it = clips_.find(name);
  return it != clips_.end() ? &it->second : nullptr;
}

void SdlAudio::start(const std::string& name, int loops) {
  const Clip* c = clip(name);
  if (!c) return;
  int ch = Mix_PlayChannel(-1, c->chunk, loops);
  if (ch >= 0 && ch < static_cast<int>(channel_chunk_.size())) channel_chunk_[static_cast<std::size_t>(ch)] = c->chunk;
}

void SdlAudio::play(const std::string& name) { start(name, 0); }
void SdlAudio::loop(const std::string& name) { start(name, -1); }

void SdlAudio::stop(const std::string& name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) return;
  for (std::size_t ch = 0; ch < channel_chunk_.size(); ++ch)
    if (channel_chunk_[ch] == it->second.chunk) {
      Mix_HaltChannel(static_cast<int>(ch));
      channel_chunk_[ch] = nullptr;
    }
}

void SdlAudio::stop_all() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  channel_chunk_.assign(channel_chunk_.size(), nullptr);
}

bool SdlAudio::is_playing(const std::string& name) const {
  auto it = clips_.find(name);
  if (it == clips_.end()) return false;
  for (std::size_t ch = 0; ch < channel_chunk_.size(); ++ch)
    if (channel_chunk_[ch] == it->second.chunk && Mix_Playing(static_cast<int>(ch))) return true;
  return false;
}

void SdlAudio::set_master_volume(double v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  // The game sets it every frame; the mixer hears only of a change.
  if (v == volume_) return;
  volume_ = v;
  if (open_) Mix_MasterVolume(static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5));
}

}  // namespace korv::platform
