/*
 * Turns a script of timed events into the per-frame state a game reads. The builder methods queue
 * through add, which keeps the unplayed events sorted by frame; poll walks them once with next_,
 * updating what is held and raising touch, key and button edges only where that changes. The bit
 * helpers turn button arrays into masks and back.
 */
#include "runtime/input.h"

#include <algorithm>

namespace korv {

// Position, held touch, keys, buttons, stick and any_key survive, so a source has to apply only
// changes after this call.
void InputState::new_frame() {
  pressed = released = false;
  key_pressed.fill(false);
  key_released.fill(false);
  typed.clear();
  backspaces = 0;
  pad_pressed.fill(false);
  pad_released.fill(false);
}

namespace {

// Element i becomes bit i: Left (0) and Up (2) held give 1 + 4 = 5. N must not exceed the bits of
// unsigned; the 10 keys and 14 buttons fit.
template <std::size_t N>
unsigned bits_of(const std::array<bool, N>& held) {
  unsigned m = 0;
  for (std::size_t i = 0; i < N; ++i)
    if (held[i]) m |= 1u << i;
  return m;
}

template <std::size_t N>
void set_bits(std::array<bool, N>& held, unsigned bits) {
  for (std::size_t i = 0; i < N; ++i) held[i] = (bits >> i) & 1u;
}

}  // namespace

unsigned key_bits(const std::array<bool, kKeyCount>& keys) { return bits_of(keys); }
void set_key_bits(std::array<bool, kKeyCount>& keys, unsigned bits) { set_bits(keys, bits); }
unsigned pad_bits(const std::array<bool, kPadCount>& buttons) { return bits_of(buttons); }
void set_pad_bits(std::array<bool, kPadCount>& buttons, unsigned bits) { set_bits(buttons, bits); }

// The search starts at next_, so events already played stay put. One added for a past frame goes
// ahead of later frames and plays at the next poll.
ScriptedInput& ScriptedInput::add(Event e) {
  // Keep events ordered by frame, stable for events of the same frame.
  auto it = std::upper_bound(events_.begin() + static_cast<long>(next_), events_.end(), e.frame,
                             [](long f, const Event& ev) { return f < ev.frame; });
  events_.insert(it, std::move(e));
  return *this;
}

ScriptedInput& ScriptedInput::touch_down(long f, double x, double y) { return add({f, Op::Down, x, y, Key::Count, {}}); }
ScriptedInput& ScriptedInput::touch_move(long f, double x, double y) { return add({f, Op::Move, x, y, Key::Count, {}}); }
ScriptedInput& ScriptedInput::touch_up(long f) { return add({f, Op::Up, 0, 0, Key::Count, {}}); }

// Down is queued before up because with hold 0 both share a frame: an idle touch then gets both
// edges and ends not held.
ScriptedInput& ScriptedInput::tap(long f, double x, double y, long hold) {
  touch_down(f, x, y);
  return touch_up(f + hold);
}

ScriptedInput& ScriptedInput::drag(long f, double x1, double y1, double x2, double y2, long frames) {
  touch_down(f, x1, y1);
  // From x 0 to 100 in 4 frames the moves reach 25, 50, 75 and 100. With frames 0 the loop is
  // skipped, so nothing divides by zero.
  for (long i = 1; i <= frames; ++i) {
    double t = static_cast<double>(i) / static_cast<double>(frames);
    touch_move(f + i, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
  }
  return touch_up(f + frames + 1);
}

ScriptedInput& ScriptedInput::key(long f, Key k, long hold) {
  add({f, Op::KeyDown, 0, 0, k, {}});
  return add({f + hold, Op::KeyUp, 0, 0, k, {}});
}

ScriptedInput& ScriptedInput::type(long f, const std::string& text) { return add({f, Op::Type, 0, 0, Key::Count, text}); }

ScriptedInput& ScriptedInput::pad(long f, Pad b, long hold) {
  add({f, Op::PadDown, 0, 0, Key::Count, {}, b});
  return add({f + hold, Op::PadUp, 0, 0, Key::Count, {}, b});
}

ScriptedInput& ScriptedInput::stick(long f, int x, int y) {
  return add({f, Op::Stick, static_cast<double>(x), static_cast<double>(y), Key::Count, {}});
}

ScriptedInput& ScriptedInput::any_key(long f, long hold) {
  add({f, Op::AnyDown, 0, 0, Key::Count, {}});
  return add({f + hold, Op::AnyUp, 0, 0, Key::Count, {}});
}

void ScriptedInput::poll(InputState& s, long frame) {
  s.new_frame();
  // Overdue events are taken too, so skipping a frame number loses none; their effects merge into
  // this frame.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    int k = static_cast<int>(e.key);
    switch (e.op) {
      case Op::Down:
        s.x = e.x; s.y = e.y;
        if (!s.held) s.pressed = true;
        s.held = true;
        break;
      case Op::Move: s.x = e.x; s.y = e.y; break;
      case Op::Up:
        if (s.held) s.released = true;
        s.held = false;
        break;
      case Op::KeyDown:
        if (!s.down[k]) s.key_pressed[k] = true;
        s.down[k] = true;
        // Counted even when the key is already down, so repeated downs in a script add up.
        if (e.key == Key::Backspace) ++s.backspaces;
        break;
      case Op::KeyUp:
        if (s.down[k]) s.key_released[k] = true;
        s.down[k] = false;
        break;
      case Op::Type: s.typed += e.text; break;
      case Op::AnyDown: any_ = true; break;
      case Op::AnyUp: any_ = false; break;
      case Op::PadDown: {
        const int b = static_cast<int>(e.button);
        if (!s.pad[b]) s.pad_pressed[b] = true;
        s.pad[b] = true;
        break;
      }
      case Op::PadUp: {
        const int b = static_cast<int>(e.button);
        if (s.pad[b]) s.pad_released[b] = true;
        s.pad[b] = false;
        break;
      }
      case Op::Stick:
        s.stick_x = static_cast<int>(e.x);
        s.stick_y = static_cast<int>(e.y);
        break;
    }
  }
  // Recomputed on every poll, which is why a scripted any-key hold lives in any_ between frames.
  s.any_key = any_ || std::any_of(s.down.begin(), s.down.end(), [](bool b) { return b; });
}

}  // namespace korv
