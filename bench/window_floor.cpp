// What a window costs on this machine before any game is in it: an SDL window of the given
// size woken 60 times a second as the game's window loop wakes (events polled, a sleep to
// the next frame), showing either nothing new or a new picture in every pixel of every
// frame. bench/window.sh measures it beside the game: a screen whose every pixel changes
// every frame (the main menu's grain) cannot cost less than "copy" here.
//   bench_window_floor idle|write|copy [WIDTH HEIGHT]
//     idle   nothing drawn, nothing shown
//     write  every pixel of the window's picture written, and all of it shown
//     copy   the same, each frame read from a picture of its own (as the game's kept one)
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "idle";
  const int w = argc > 3 ? std::atoi(argv[2]) : 800, h = argc > 3 ? std::atoi(argv[3]) : 480;
  if ((how != "idle" && how != "write" && how != "copy") || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    std::fprintf(stderr, "usage: bench_window_floor idle|write|copy [WIDTH HEIGHT]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  // An audio device open as the game keeps one, playing silence.
  SDL_AudioSpec want{}, got{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (audio) SDL_PauseAudioDevice(audio, 0);
  SDL_Window* window = SDL_CreateWindow("Korvinelda floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  if (!window) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  std::vector<std::uint32_t> own(static_cast<std::size_t>(w) * h, 0x00808080u);
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency()), tick = freq / 60;
  double next = static_cast<double>(SDL_GetPerformanceCounter());
  for (std::uint32_t frame = 0;; ++frame) {
    const double now = static_cast<double>(SDL_GetPerformanceCounter());
    if (now < next) {
      SDL_Delay(static_cast<Uint32>(std::ceil((next - now) * 1000.0 / freq)));
      continue;
    }
    next += tick;
    if (now >= next) next = now;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    if (how == "idle") continue;
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) continue;
    for (int y = 0; y < std::min(h, s->h); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<long>(y) * s->pitch);
      const int n = std::min(w, s->w);
      if (how == "copy")
        std::memcpy(row, &own[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(n) * 4);
      else
        std::fill(row, row + n, frame * 0x010101u);
    }
    SDL_UpdateWindowSurface(window);
  }
}
