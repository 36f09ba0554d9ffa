#include "platform/sdl_input.h"

#include "runtime/canvas.h"

namespace korv::platform {

namespace {

Key key_of(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_t: return Key::T;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::Shift;
    default: return Key::Count;
  }
}

}  // namespace

SdlInput::SdlInput() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_StartTextInput();
    text_input_ = true;
  }
}

SdlInput::~SdlInput() {
  if (text_input_) SDL_StopTextInput();
}

void SdlInput::poll(InputState& state, long) {
  state.new_frame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, state);
}

void SdlInput::pointer_down(InputState& s, double x, double y) {
  s.x = x;
  s.y = y;
  s.pressed = true;
  s.held = true;
}

void SdlInput::pointer_up(InputState& s) {
  active_ = Pointer::None;
  if (s.held) s.released = true;
  s.held = false;
}

void SdlInput::release_all(InputState& s) {
  if (active_ != Pointer::None) pointer_up(s);
  for (int k = 0; k < kKeyCount; ++k)
    if (s.down[k]) {
      s.down[k] = false;
      s.key_released[k] = true;
    }
  held_scancodes_.clear();
  s.any_key = false;
}

SDL_FPoint SdlInput::finger(float x, float y) const {
  return finger_map_ ? finger_map_(x, y) : SDL_FPoint{x * kScreenWidth, y * kScreenHeight};
}

void SdlInput::handle(const SDL_Event& e, InputState& s) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      // Keys and buttons let go while another window has the focus never come back up.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all(s);
      if (window_change_ && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                             e.window.event == SDL_WINDOWEVENT_RESTORED))
        window_change_();
      break;
    // The mouse, without the mouse events SDL makes up from touches.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (active_ == Pointer::None) {
        active_ = Pointer::Mouse;
        SDL_FPoint p = mouse(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        pointer_down(s, p.x, p.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || active_ == Pointer::Finger) break;
      {
        SDL_FPoint p = mouse(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        s.x = p.x;
        s.y = p.y;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (active_ == Pointer::Mouse) {
        SDL_FPoint p = mouse(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        s.x = p.x;
        s.y = p.y;
        pointer_up(s);
      }
      break;
    // Fingers, without the touches SDL makes up from the mouse; their coordinates come
    // normalised to the logical screen.
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || active_ != Pointer::None) break;
      active_ = Pointer::Finger;
      finger_ = e.tfinger.fingerId;
      {
        SDL_FPoint p = finger(e.tfinger.x, e.tfinger.y);
        pointer_down(s, p.x, p.y);
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || active_ != Pointer::Finger || e.tfinger.fingerId != finger_) break;
      {
        SDL_FPoint p = finger(e.tfinger.x, e.tfinger.y);
        s.x = p.x;
        s.y = p.y;
      }
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || active_ != Pointer::Finger || e.tfinger.fingerId != finger_) break;
      {
        SDL_FPoint p = finger(e.tfinger.x, e.tfinger.y);
        s.x = p.x;
        s.y = p.y;
      }
      pointer_up(s);
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_BACKSPACE) ++s.backspaces;  // repeats delete too
      if (e.key.repeat) break;
      if (sym == SDLK_F11) {
        if (fullscreen_) fullscreen_();
        break;
      }
      held_scancodes_.insert(e.key.keysym.scancode);
      s.any_key = true;
      Key k = key_of(sym);
      if (k != Key::Count) {
        s.down[static_cast<int>(k)] = true;
        s.key_pressed[static_cast<int>(k)] = true;
      }
      break;
    }
    case SDL_KEYUP: {
      held_scancodes_.erase(e.key.keysym.scancode);
      s.any_key = !held_scancodes_.empty();
      Key k = key_of(e.key.keysym.sym);
      if (k != Key::Count && s.down[static_cast<int>(k)]) {
        s.down[static_cast<int>(k)] = false;
        s.key_released[static_cast<int>(k)] = true;
      }
      break;
    }
    case SDL_TEXTINPUT: s.typed += e.text.text; break;
    default: break;
  }
}

}  // namespace korv::platform
