// Input as the game sees it: one touch point (the left mouse button or the first finger),
// a few keys, whether any key is held, text typed this frame, and the gamepad's buttons and
// left stick. A source fills an InputState once per frame; the Game keeps the shared
// typed-text buffer.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

enum class Key { Left, Right, Up, Down, T, Enter, Space, Escape, Backspace, Shift, Count };
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// A gamepad's buttons, by their place on the pad (A is the bottom face button). The
// triggers count as buttons once pressed halfway. Every pad plugged in counts as one.
enum class Pad { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger, Up, Down, Left,
                 Right, Count };
inline constexpr int kPadCount = static_cast<int>(Pad::Count);
inline constexpr int kStickMax = 32767;  // a stick's reach either way

struct InputState {
  double x = 0, y = 0;          // touch position on the 800 x 480 logical screen
  bool pressed = false;         // the touch went down this frame
  bool held = false;            // the touch is down now
  bool released = false;        // the touch went up this frame
  std::array<bool, kKeyCount> down{}, key_pressed{}, key_released{};
  bool any_key = false;         // any key of the keyboard is held, listed above or not
  std::string typed;            // text typed this frame (UTF-8)
  int backspaces = 0;           // Backspace presses and repeats this frame, for the text buffer
  std::array<bool, kPadCount> pad{}, pad_pressed{}, pad_released{};
  int stick_x = 0, stick_y = 0;  // the left stick, -32768..32767, y growing downward

  bool key(Key k) const { return down[static_cast<int>(k)]; }
  bool key_hit(Key k) const { return key_pressed[static_cast<int>(k)]; }
  bool key_up(Key k) const { return key_released[static_cast<int>(k)]; }
  bool pad_down(Pad b) const { return pad[static_cast<int>(b)]; }
  bool pad_hit(Pad b) const { return pad_pressed[static_cast<int>(b)]; }
  bool pad_up(Pad b) const { return pad_released[static_cast<int>(b)]; }
  void new_frame();  // clears the per-frame edges, keeps what is held
};

// The keys as bits (bit k: Key k), as recordings and the online protocol keep them.
unsigned key_bits(const std::array<bool, kKeyCount>& keys);
void set_key_bits(std::array<bool, kKeyCount>& keys, unsigned bits);
// The pad's buttons the same way (bit b: Pad b).
unsigned pad_bits(const std::array<bool, kPadCount>& buttons);
void set_pad_bits(std::array<bool, kPadCount>& buttons, unsigned bits);

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Updates `state` for frame number `frame` (frames count from 0).
  virtual void poll(InputState& state, long frame) = 0;
  // The window was closed or the script ran out and asked to stop.
  virtual bool quit_requested() const { return false; }
};

// Input that never comes: simulation and autoplay.
class NoInput final : public InputSource {
 public:
  void poll(InputState& state, long) override { state.new_frame(); }
};

// Presses, drags and types at given frames, for tests.
class ScriptedInput final : public InputSource {
 public:
  // A touch down at (x, y) on frame f, up on frame f + hold (hold 0: both in frame f).
  ScriptedInput& tap(long f, double x, double y, long hold = 0);
  // Down at (x1, y1) on frame f, moving evenly to (x2, y2) by frame f + frames, then up.
  ScriptedInput& drag(long f, double x1, double y1, double x2, double y2, long frames);
  ScriptedInput& touch_down(long f, double x, double y);
  ScriptedInput& touch_move(long f, double x, double y);
  ScriptedInput& touch_up(long f);
  // Key down on frame f, up on frame f + hold (hold 0: pressed and released in frame f).
  ScriptedInput& key(long f, Key k, long hold = 0);
  ScriptedInput& type(long f, const std::string& text);
  ScriptedInput& any_key(long f, long hold = 0);
  // A pad button down on frame f, up on frame f + hold (hold 0: both in frame f).
  ScriptedInput& pad(long f, Pad b, long hold = 0);
  // The stick held at (x, y) from frame f on.
  ScriptedInput& stick(long f, int x, int y);

  void poll(InputState& state, long frame) override;

 private:
  enum class Op { Down, Move, Up, KeyDown, KeyUp, Type, AnyDown, AnyUp, PadDown, PadUp, Stick };
  struct Event {
    long frame;
    Op op;
    double x = 0, y = 0;
    Key key = Key::Count;
    std::string text;
    Pad button = Pad::Count;
  };
  ScriptedInput& add(Event e);
  std::vector<Event> events_;
  std::size_t next_ = 0;
  bool any_ = false;
};

}  // namespace korv
