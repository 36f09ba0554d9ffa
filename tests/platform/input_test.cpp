// SDL events as the game's input: one pointer from mouse or finger, keys, typed text.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sdl_input.h"

namespace korv::platform {
namespace {

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  // Without a video subsystem SDL cannot map keys to scancodes; any distinct ones will do.
  e.key.keysym.scancode = static_cast<SDL_Scancode>(k & 0x1ff);
  e.key.repeat = repeat;
  return e;
}

TEST(SdlInput, ATapInsideOneFrameIsPressedAndReleased) {
  SdlInput in;
  InputState s;
  s.new_frame();
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 200), s);
  in.handle(mouse(SDL_MOUSEBUTTONUP, 104, 202), s);
  EXPECT_TRUE(s.pressed);
  EXPECT_TRUE(s.released);
  EXPECT_FALSE(s.held);
  EXPECT_EQ(s.x, 104);
  EXPECT_EQ(s.y, 202);
}

TEST(SdlInput, OnePointerAtATimeAndNoSyntheticTwins) {
  SdlInput in;
  InputState s;
  s.new_frame();
  // A finger comes normalised to the logical screen; its mouse twin is dropped.
  in.handle(finger(SDL_FINGERDOWN, 0.5f, 0.25f), s);
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID), s);
  in.handle(mouse(SDL_MOUSEMOTION, 1, 1, SDL_TOUCH_MOUSEID), s);
  EXPECT_TRUE(s.pressed && s.held);
  EXPECT_EQ(s.x, 400);
  EXPECT_EQ(s.y, 120);
  // A second finger and the real mouse wait while the first finger is down.
  s.new_frame();
  in.handle(finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2), s);
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 5, 5), s);
  in.handle(finger(SDL_FINGERMOTION, 0.25f, 0.5f), s);
  EXPECT_FALSE(s.pressed);
  EXPECT_EQ(s.x, 200);
  EXPECT_EQ(s.y, 240);
  in.handle(finger(SDL_FINGERUP, 0.9f, 0.9f, 2), s);
  EXPECT_TRUE(s.held);
  in.handle(finger(SDL_FINGERUP, 0.25f, 0.5f), s);
  EXPECT_TRUE(s.released);
  EXPECT_FALSE(s.held);
  // Touches SDL makes from the mouse are dropped; the mouse itself counts.
  s.new_frame();
  in.handle(finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1, SDL_MOUSE_TOUCHID), s);
  EXPECT_FALSE(s.pressed);
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT), s);
  EXPECT_FALSE(s.pressed);
  in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 20), s);
  EXPECT_TRUE(s.pressed);
}

TEST(SdlInput, KeysTextAndBackspaceRepeats) {
  SdlInput in;
  InputState s;
  s.new_frame();
  in.handle(key(SDL_KEYDOWN, SDLK_LEFT), s);
  in.handle(key(SDL_KEYDOWN, SDLK_q), s);
  in.handle(key(SDL_KEYDOWN, SDLK_BACKSPACE), s);
  in.handle(key(SDL_KEYDOWN, SDLK_BACKSPACE, true), s);
  in.handle(key(SDL_KEYDOWN, SDLK_BACKSPACE, true), s);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strcpy(t.text.text, "\xC3\xA9");
  in.handle(t, s);
  EXPECT_TRUE(s.key(Key::Left) && s.key_hit(Key::Left));
  EXPECT_TRUE(s.key_hit(Key::Backspace));
  EXPECT_EQ(s.backspaces, 3);
  EXPECT_EQ(s.typed, "\xC3\xA9");
  EXPECT_TRUE(s.any_key);

  s.new_frame();
  EXPECT_TRUE(s.key(Key::Left));
  EXPECT_FALSE(s.key_hit(Key::Left));
  in.handle(key(SDL_KEYUP, SDLK_LEFT), s);
  in.handle(key(SDL_KEYUP, SDLK_BACKSPACE), s);
  EXPECT_TRUE(s.key_up(Key::Left));
  EXPECT_FALSE(s.key(Key::Left));
  EXPECT_TRUE(s.any_key);  // q is still down
  in.handle(key(SDL_KEYUP, SDLK_q), s);
  EXPECT_FALSE(s.any_key);
}

TEST(SdlInput, ClosingAndF11) {
  SdlInput in;
  InputState s;
  int toggles = 0;
  in.on_fullscreen_key([&] { ++toggles; });
  in.handle(key(SDL_KEYDOWN, SDLK_F11), s);
  in.handle(key(SDL_KEYDOWN, SDLK_F11, true), s);
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(in.quit_requested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  in.handle(q, s);
  EXPECT_TRUE(in.quit_requested());
}

}  // namespace
}  // namespace korv::platform

#include "platform/window.h"

namespace korv::platform {
namespace {

// The window letterboxes the logical screen itself: window pixels map back to it, the
// bars lying off the screen.
TEST(WindowLetterbox, MapsWindowPixelsToTheLogicalScreen) {
  struct Case {
    int ww, wh;
    float x, y, lx, ly;
  };
  const Case cases[] = {
      {800, 480, 400, 240, 400, 240},   // the usual window
      {1600, 960, 1600, 0, 800, 0},     // twice the size
      {1200, 480, 200, 0, 0, 0},        // wide: bars left and right, 200 pixels each
      {1200, 480, 100, 240, -100, 240}, // in the left bar: off the screen
      {800, 960, 400, 240, 400, 0},     // tall: bars above and below
  };
  for (const Case& c : cases) {
    SDL_FPoint p = Window::to_logical(c.ww, c.wh, c.x, c.y);
    EXPECT_NEAR(p.x, c.lx, 0.01) << c.ww << "x" << c.wh;
    EXPECT_NEAR(p.y, c.ly, 0.01) << c.ww << "x" << c.wh;
  }
}

}  // namespace
}  // namespace korv::platform
