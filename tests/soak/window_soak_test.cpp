// The game in its real window, on SDL's window-less video driver and with no sound device:
// a storm of SDL events (mouse, fingers, keys, text, focus, exposure) while the window is
// resized, shrunk to nothing, maximised and switched to full screen and back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "frontend/screens.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_input.h"
#include "platform/shared_assets.h"
#include "platform/window.h"
#include "runtime/random.h"
#include "soak/soak.h"

namespace korv::soak {
namespace {

// Random SDL events of every kind the game reads, plus a few it does not.
void push_events(Random& rng, SDL_Window* win, const std::function<void(int, int)>& resize) {
  const int n = rng.irandom(3);
  for (int k = 0; k < n; ++k) {
    SDL_Event e{};
    int w = 800, h = 480;
    // Asked again for each event, since a resize earlier in the same call may have changed the
    // size the mouse coordinates are drawn from.
    SDL_GetWindowSize(win, &w, &h);
    const int what = rng.irandom(11);
    if (what <= 2) {
      e.type = rng.choose<Uint32>({SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION});
      // Up to 40 pixels past each edge: in a window 800 wide x is drawn from -40 to 840, so
      // presses and moves outside the window come up too.
      const int x = rng.irandom_range(-40, w + 40), y = rng.irandom_range(-40, h + 40);
      if (e.type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        // The held button is drawn on its own, so a drag can turn up with no press before it.
        e.motion.state = rng.u(1) < 0.5 ? SDL_BUTTON_LMASK : 0;
      } else {
        e.button.button = rng.choose<Uint8>({SDL_BUTTON_LEFT, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT});
        e.button.x = x;
        e.button.y = y;
        e.button.clicks = 1;
      }
    } else if (what <= 4) {
      e.type = rng.choose<Uint32>({SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION});
      e.tfinger.touchId = 3;
      e.tfinger.fingerId = rng.irandom(2);
      // SDL gives finger positions as fractions of the window, so -0.1 to 1.1 runs a tenth past
      // each edge.
      e.tfinger.x = static_cast<float>(rng.range(-0.1, 1.1));
      e.tfinger.y = static_cast<float>(rng.range(-0.1, 1.1));
    } else if (what <= 6) {
      e.type = rng.u(1) < 0.5 ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = rng.choose<SDL_Keycode>({SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_t, SDLK_RETURN,
                                                  SDLK_SPACE, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_LSHIFT, SDLK_a,
                                                  SDLK_F11, SDLK_AC_BACK});
      e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
      e.key.repeat = rng.u(1) < 0.2;
    } else if (what == 7) {
      e.type = SDL_TEXTINPUT;
      const char* text = rng.choose<const char*>({"a", "é", "€", "\xF0\x9F\x98\x80", "Zz 9"});
      std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    } else if (what == 8) {
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = SDL_GetWindowID(win);
      // Only the notice is queued: a pushed MINIMIZED leaves the real window as it was, so the
      // game also hears of states its window is not in.
      e.window.event = rng.choose<Uint8>({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                                          SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_MINIMIZED,
                                          SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_LEAVE});
    } else if (what == 9) {
      // Sizes from nothing to a large screen's, in every proportion.
      resize(rng.choose({0, 1, 37, 320, 800, 1280, 1920}), rng.choose({0, 1, 29, 240, 480, 720, 1080}));
      // The resize acted on the window itself and e has no type set, so there is nothing to push.
      continue;
    } else {
      e.type = rng.choose<Uint32>({SDL_MOUSEWHEEL, SDL_JOYAXISMOTION, SDL_KEYMAPCHANGED, SDL_RENDER_TARGETS_RESET});
    }
    SDL_PushEvent(&e);
  }
}

TEST(WindowSoak, EventsResizesAndNoSoundDevice) {
  // A driver that does not exist stands in for a machine without sound.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    std::string error;
    std::unique_ptr<platform::Window> window = platform::Window::open("Korvinelda", platform::WindowPlacement{}, error);
    ASSERT_TRUE(window) << error;
    SDL_Window* win = SDL_GetWindowFromID(1);
    // SDL hands out window ids counting up from 1, so a short search finds the handle that the
    // resizes and window events need.
    for (Uint32 id = 1; !win && id < 16; ++id) win = SDL_GetWindowFromID(id);
    ASSERT_NE(win, nullptr);

    const Assets& assets = platform::shared_assets();
    // One window, canvas, audio and input serve the games in turn; declared outside the loop, they
    // outlive each game that points to them.
    Canvas canvas(window->backend());
    platform::SdlAudio audio(assets);
    platform::SdlInput input;
    input.on_fullscreen_key([&] { window->toggle_fullscreen(); });
    input.on_window_change([&] { window->invalidate(); });
    Random rng(77);
    // The budget is shared by all the games, not given to each: 800 frames at scale 1, 2000 at
    // scale 2.5.
    const long frames = std::lround(800 * scale());
    long done = 0;
    int games = 0;
    while (done < frames) {
      Game game(Backends{&assets, &canvas, &audio, &input}, static_cast<std::uint64_t>(++games));
      install_screens(game);
      // The seed count went up just above, so game 1 is odd and takes the first name, game 2 takes
      // "room_game", and so on in turn.
      game.start(games % 2 ? "" : "room_game");
      // A finished game or a quit request ends only this inner loop; while frames remain, the
      // outer one builds another game with the next seed.
      for (; done < frames && !game.finished() && !input.quit_requested(); ++done) {
        push_events(rng, win, [&](int w, int h) {
          if (rng.u(1) < 0.05) SDL_MaximizeWindow(win);
          else SDL_SetWindowSize(win, w, h);
        });
        game.frame();
        game.draw();
        ASSERT_LE(game.instance_count(), kMaxInstances) << "frame " << game.frame_count() << " on " << game.screen();
      }
    }
    std::printf("soak: window: %ld frames in %d games\n", done, games);
  }
  // The block has closed by now, so the input, audio, canvas and window are destroyed while SDL is
  // still running.
  SDL_Quit();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace korv::soak
