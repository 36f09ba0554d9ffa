// Input from SDL events: one pointer (the left mouse button or the first finger), the keys
// of Key, any key held, typed text, and every game controller plugged in (or out) while
// the game runs, as one pad (in a browser, whose SDL has no joysticks, the page's gamepads
// of the standard layout). Also notices the window closing and F11.
#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <map>
#include <unordered_set>

#include "runtime/input.h"
#include "runtime/services.h"

namespace korv::platform {

class SdlInput final : public InputSource, public Haptics {
 public:
  SdlInput();  // starts SDL text input when there is a video subsystem
  ~SdlInput() override;  // closes the controllers it opened
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Drains SDL's event queue into the state of this frame.
  void poll(InputState& state, long frame) override;
  bool quit_requested() const override { return quit_; }
  // Called when F11 is pressed.
  void on_fullscreen_key(std::function<void()> fn) { fullscreen_ = std::move(fn); }
  // Called when the window was exposed, resized or restored: its picture must be redrawn.
  void on_window_change(std::function<void()> fn) { window_change_ = std::move(fn); }

  // Where mouse positions (in window pixels) and finger positions (0..1 across the window)
  // lie on the logical screen, for a window that does its own letterboxing. Without it,
  // both arrive as an SDL renderer with a logical size gives them.
  void map_points(std::function<SDL_FPoint(float, float)> from_window, std::function<SDL_FPoint(float, float)> from_finger) {
    mouse_map_ = std::move(from_window);
    finger_map_ = std::move(from_finger);
  }

  // The window whose X connection poll looks at first (nothing on X11: SDL's pump every frame).
  void watch(SDL_Window* window);

  // One event into the state; poll uses it, tests feed events through it.
  void handle(const SDL_Event& e, InputState& s);
  int pads() const { return static_cast<int>(pads_.size()); }  // controllers open now
  // Rumbles every controller; in a browser, the phone vibrates.
  void rumble(double strength, int ms) override;

 private:
  enum class Pointer { None, Mouse, Finger };
  void pointer_down(InputState& s, double x, double y);
  void pointer_up(InputState& s);
  void release_all(InputState& s);
  // A controller's button (or trigger) changed: the pad's button is held while any
  // controller holds it.
  void pad_button(InputState& s, SDL_JoystickID which, Pad b, bool down);
  void pad_axis(InputState& s, SDL_JoystickID which, int axis, int value);
  void pad_gone(InputState& s, SDL_JoystickID which);
  void merge_stick(InputState& s) const;

  struct Controller {
    SDL_GameController* handle = nullptr;
    std::array<bool, kPadCount> held{};
    int stick_x = 0, stick_y = 0;
  };
  std::map<SDL_JoystickID, Controller> pads_;

  // Whether SDL's event pump may be left out this frame: nothing waits on the X connection
  // or in SDL's queue, and nothing else the pump reads is in use (see poll).
  bool quiet();
  void* x_display_ = nullptr;  // Display*, while the window is on X11
  int frames_since_input_ = 0, frames_since_pump_ = 0;

  bool quit_ = false;
  bool text_input_ = false;
  Pointer active_ = Pointer::None;
  SDL_FingerID finger_ = 0;
  std::unordered_set<int> held_scancodes_;  // for any_key
  SDL_FPoint mouse(float x, float y) const { return mouse_map_ ? mouse_map_(x, y) : SDL_FPoint{x, y}; }
  SDL_FPoint finger(float x, float y) const;
  std::function<void()> fullscreen_, window_change_;
  std::function<SDL_FPoint(float, float)> mouse_map_, finger_map_;
};

}  // namespace korv::platform
