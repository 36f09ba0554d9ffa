#include "platform/sdl_input.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/x_events.h"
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

Pad pad_of(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Pad::A;
    case SDL_CONTROLLER_BUTTON_B: return Pad::B;
    case SDL_CONTROLLER_BUTTON_X: return Pad::X;
    case SDL_CONTROLLER_BUTTON_Y: return Pad::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return Pad::Back;
    case SDL_CONTROLLER_BUTTON_START: return Pad::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Pad::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Pad::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Pad::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Pad::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Pad::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Pad::Right;
    default: return Pad::Count;
  }
}

#ifdef __EMSCRIPTEN__
// The page's gamepads, as the browser knows them (its SDL has no joysticks): the buttons
// of the standard layout in the order of Pad, and the left stick of the pad pushed furthest.
EM_JS(int, korv_web_pads, (int* stick), {
  HEAP32[stick >> 2] = 0;
  HEAP32[(stick >> 2) + 1] = 0;
  var pads;
  try {
    pads = navigator.getGamepads ? navigator.getGamepads() : [];
  } catch (e) {
    return 0;
  }
  var order = [0, 1, 2, 3, 8, 9, 4, 5, 6, 7, 12, 13, 14, 15];
  var mask = 0, best = -1;
  for (var i = 0; i < pads.length; i++) {
    var p = pads[i];
    if (!p || !p.connected || p.mapping !== 'standard') continue;
    for (var k = 0; k < order.length; k++) {
      var b = p.buttons[order[k]];
      if (b && (b.pressed || b.value > 0.5)) mask |= 1 << k;
    }
    var x = Math.max(-1, Math.min(1, p.axes[0] || 0)), y = Math.max(-1, Math.min(1, p.axes[1] || 0));
    if (x * x + y * y > best) {
      best = x * x + y * y;
      HEAP32[stick >> 2] = Math.round(x * 32767);
      HEAP32[(stick >> 2) + 1] = Math.round(y * 32767);
    }
  }
  return mask;
});
#endif

// SDL's pump runs every frame for this many frames after anything came in (its own
// follow-ups: a focus change it applies a fifth of a second later, the text an input
// method sends back for a key), and at least once in this many otherwise (a controller
// plugged in, the screen saver kept off).
constexpr int kPumpAfterInput = 60, kPumpAtLeast = 15;

// A trigger counts as pressed past half its travel and as let go below a quarter, so a
// finger resting near the middle does not flicker it.
constexpr int kTriggerDown = 16384, kTriggerUp = 8192;

}  // namespace

SdlInput::SdlInput() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_StartTextInput();
    text_input_ = true;
  }
}

SdlInput::~SdlInput() {
  if (text_input_) SDL_StopTextInput();
  for (auto& [id, c] : pads_) SDL_GameControllerClose(c.handle);
}

void SdlInput::watch(SDL_Window* window) { x_display_ = x_display_of(window); }

bool SdlInput::quiet() {
  if (!x_display_ || !pads_.empty() || frames_since_input_ < kPumpAfterInput || frames_since_pump_ >= kPumpAtLeast)
    return false;
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
  // One read of the socket, where the pump makes four besides polls of the controllers'
  // devices: the window's events, mouse, keys, touch, resizes and focus all come this way.
  return !x_events_waiting(x_display_);
}

void SdlInput::poll(InputState& state, long) {
  state.new_frame();
  frames_since_input_ = std::min(frames_since_input_ + 1, kPumpAfterInput);
  ++frames_since_pump_;
  if (!quiet()) {
    frames_since_pump_ = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      frames_since_input_ = 0;
      handle(e, state);
    }
  }
#ifdef __EMSCRIPTEN__
  int stick[2];
  const int mask = korv_web_pads(stick);
  for (int b = 0; b < kPadCount; ++b) {
    const bool down = (mask >> b) & 1;
    if (down && !state.pad[b]) state.pad_pressed[b] = true;
    if (!down && state.pad[b]) state.pad_released[b] = true;
    state.pad[b] = down;
  }
  state.stick_x = stick[0];
  state.stick_y = stick[1];
#endif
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
  for (auto& [id, c] : pads_) {
    c.held.fill(false);
    c.stick_x = c.stick_y = 0;
  }
  for (int b = 0; b < kPadCount; ++b)
    if (s.pad[b]) {
      s.pad[b] = false;
      s.pad_released[b] = true;
    }
  s.stick_x = s.stick_y = 0;
}

void SdlInput::rumble(double strength, int ms) {
  if (strength <= 0 || ms <= 0) return;
  const auto level = static_cast<Uint16>(strength >= 1 ? 0xFFFF : strength * 0xFFFF);
  for (auto& [id, c] : pads_) SDL_GameControllerRumble(c.handle, level, level / 2, static_cast<Uint32>(ms));
#ifdef __EMSCRIPTEN__
  EM_ASM(
      {
        try {
          if (navigator.vibrate) navigator.vibrate($0);
          var pads = navigator.getGamepads ? navigator.getGamepads() : [];
          for (var i = 0; i < pads.length; i++) {
            var a = pads[i] && pads[i].vibrationActuator;
            if (a && a.playEffect) a.playEffect('dual-rumble', {duration : $0, strongMagnitude : $1, weakMagnitude : $1 / 2});
          }
        } catch (e) {
        }
      },
      ms, strength > 1 ? 1.0 : strength);
#endif
}

void SdlInput::pad_button(InputState& s, SDL_JoystickID which, Pad b, bool down) {
  auto it = pads_.find(which);
  if (it == pads_.end() || b == Pad::Count) return;
  const int i = static_cast<int>(b);
  it->second.held[i] = down;
  bool any = false;
  for (const auto& [id, c] : pads_) any = any || c.held[i];
  if (any && !s.pad[i]) s.pad_pressed[i] = true;
  if (!any && s.pad[i]) s.pad_released[i] = true;
  s.pad[i] = any;
}

void SdlInput::merge_stick(InputState& s) const {
  // The stick tilted furthest, of every controller, is the pad's.
  s.stick_x = s.stick_y = 0;
  long best = -1;
  for (const auto& [id, c] : pads_) {
    const long reach = static_cast<long>(c.stick_x) * c.stick_x + static_cast<long>(c.stick_y) * c.stick_y;
    if (reach > best) {
      best = reach;
      s.stick_x = c.stick_x;
      s.stick_y = c.stick_y;
    }
  }
}

void SdlInput::pad_axis(InputState& s, SDL_JoystickID which, int axis, int value) {
  auto it = pads_.find(which);
  if (it == pads_.end()) return;
  Controller& c = it->second;
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: c.stick_x = value; break;
    case SDL_CONTROLLER_AXIS_LEFTY: c.stick_y = value; break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
      const Pad b = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? Pad::LeftTrigger : Pad::RightTrigger;
      const bool was = c.held[static_cast<int>(b)];
      if (!was && value >= kTriggerDown) pad_button(s, which, b, true);
      if (was && value < kTriggerUp) pad_button(s, which, b, false);
      return;
    }
    default: return;
  }
  merge_stick(s);
}

void SdlInput::pad_gone(InputState& s, SDL_JoystickID which) {
  auto it = pads_.find(which);
  if (it == pads_.end()) return;
  // Whatever it held is let go, as if its buttons came up.
  for (int b = 0; b < kPadCount; ++b)
    if (it->second.held[b]) pad_button(s, which, static_cast<Pad>(b), false);
  SDL_GameControllerClose(it->second.handle);
  pads_.erase(it);
  merge_stick(s);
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
    // Controllers come and go while the game runs; those plugged in at the start arrive
    // the same way.
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
        if (pads_.count(id)) SDL_GameControllerClose(gc);  // opened already: SDL counts each open
        else pads_[id].handle = gc;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: pad_gone(s, e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      pad_button(s, e.cbutton.which, pad_of(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION: pad_axis(s, e.caxis.which, e.caxis.axis, e.caxis.value); break;
    default: break;
  }
}

}  // namespace korv::platform
