// Every frame's input, written down and played back: the heart of a replay. A frame's
// input is one line, "<frame> <x> <y> <flags> <down> <pressed> <released> <backspaces>
// <typed>", followed, while a gamepad is in play, by "p <buttons held> <pressed> <released>
// <stick x> <stick y>"; it is written only for frames whose input differs from the frame
// before it (a held touch or key that stays as it was writes nothing). Positions keep every
// bit of their doubles, so a replay sees exactly what the game saw. A line without the pad's
// part is a frame with the pad untouched, as every recording made before pads had.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/input.h"

namespace korv {

// One frame's input as a line (without the frame number), and back. decode answers false
// on a line that is not one.
std::string encode_input(const InputState& s);
bool decode_input(const std::string& line, InputState& s);

// Passes the inner source's input through and hands every frame of it to `out`, as the
// frame starts: its line (encode_input) when its input differs from the frame before, or
// an empty line when it does not. Frames before `frame` are over by then.
class InputRecorder final : public InputSource {
 public:
  using Sink = std::function<void(long frame, const std::string& line)>;
  InputRecorder(InputSource& inner, Sink out) : inner_(inner), out_(std::move(out)) {}
  void poll(InputState& state, long frame) override;
  bool quit_requested() const override { return inner_.quit_requested(); }

 private:
  InputSource& inner_;
  Sink out_;
  InputState last_;
};

// A recording's frames, in order.
struct InputFrame {
  long frame = 0;
  InputState state;
};

// Plays recorded frames back. The inner source is still polled, so a window answers its
// close button and F11, but its touches and keys are thrown away.
class InputPlayback final : public InputSource {
 public:
  InputPlayback(InputSource* inner, std::vector<InputFrame> frames) : inner_(inner), frames_(std::move(frames)) {}
  void poll(InputState& state, long frame) override;
  bool quit_requested() const override { return inner_ && inner_->quit_requested(); }

 private:
  InputSource* inner_;
  std::vector<InputFrame> frames_;
  std::size_t next_ = 0;
  InputState scratch_, last_;
};

}  // namespace korv
