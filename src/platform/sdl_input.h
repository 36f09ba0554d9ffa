// Input from SDL events: one pointer (the left mouse button or the first finger), the keys
// of Key, any key held, and typed text. Also notices the window closing and F11.
#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <unordered_set>

#include "runtime/input.h"

namespace korv::platform {

class SdlInput final : public InputSource {
 public:
  SdlInput();  // starts SDL text input when there is a video subsystem
  ~SdlInput() override;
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

  // One event into the state; poll uses it, tests feed events through it.
  void handle(const SDL_Event& e, InputState& s);

 private:
  enum class Pointer { None, Mouse, Finger };
  void pointer_down(InputState& s, double x, double y);
  void pointer_up(InputState& s);
  void release_all(InputState& s);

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
