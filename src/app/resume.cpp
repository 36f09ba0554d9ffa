#include "app/resume.h"

#include <cstdio>
#include <sstream>

namespace korv::app {

namespace {

const char* const kAside = "match.bad";

}  // namespace

// --- the kept match, written as the recording goes ---

bool MatchKeeper::in_match() const {
  if (!game_) return false;
  const std::string& s = game_->screen();
  return s == "room_game" || s == "scores" || s == "store" || s == "room_paused";
}

void MatchKeeper::trouble(const std::string& what, const std::string& problem) {
  if (said_) return;
  said_ = true;
  std::fprintf(stderr, "korvinelda: cannot %s the match in progress in %s (%s); it will not continue after this run\n",
               what.c_str(), kept_.where().c_str(), problem.c_str());
}

bool MatchKeeper::write(std::string_view bytes) {
  text_.append(bytes);
  if (held_) return true;
  std::string problem;
  const bool now = in_match();
  if (now && !keeping_) {
    // The match has started (or the game has caught up with it): the whole recording, at once.
    keeping_ = kept_.write(text_, problem);
    if (!keeping_) trouble("keep", problem);
  } else if (now) {
    if (!kept_.append(std::string(bytes), problem)) {
      keeping_ = false;
      trouble("keep", problem);
    }
  } else if (keeping_) {
    // Finished or left: nothing to continue.
    keeping_ = false;
    if (!kept_.remove(problem)) trouble("remove", problem);
  }
  return true;
}

// --- its sound held back while it catches up ---

void HushedAudio::hush(bool on) {
  if (on && !hushed_) inner_.stop_all();
  hushed_ = on;
}

void HushedAudio::play(const std::string& name) {
  if (!hushed_) inner_.play(name);
}

void HushedAudio::loop(const std::string& name) {
  if (!hushed_) inner_.loop(name);
}

// --- a kept match's input, then the player's ---

ResumeInput::ResumeInput(InputSource& device, std::vector<InputFrame> frames, long at,
                         std::function<void()> handed_back)
    : device_(device), frames_(std::move(frames)), at_(at), handed_back_(std::move(handed_back)) {}

void ResumeInput::poll(InputState& state, long frame) {
  if (frame > at_) {
    device_.poll(state, frame);
    return;
  }
  if (frame < at_) {
    // The device still answers the window's close button and F11 while the match catches
    // up; its touches and keys wait.
    device_.poll(scratch_, frame);
    recorded_.new_frame();
    while (next_ < frames_.size() && frames_[next_].frame < frame) ++next_;
    if (next_ < frames_.size() && frames_[next_].frame == frame) recorded_ = frames_[next_++].state;
    state = recorded_;
    return;
  }
  // Handed back: the device from this frame on, and what the recording held down is let
  // go, as the player's hands are elsewhere.
  const InputState held = state;
  state.held = false;
  state.down.fill(false);
  state.pad.fill(false);
  state.any_key = false;
  state.stick_x = state.stick_y = 0;
  device_.poll(state, frame);
  if (held.held && !state.held) state.released = true;
  for (int k = 0; k < kKeyCount; ++k)
    if (held.down[k] && !state.down[k]) state.key_released[k] = true;
  for (int b = 0; b < kPadCount; ++b)
    if (held.pad[b] && !state.pad[b]) state.pad_released[b] = true;
  if (handed_back_) handed_back_();
}

// --- finding it at the start ---

void set_aside(platform::KeptText& kept, const std::string& why, std::string& notice) {
  std::string problem;
  const bool aside = kept.rename_to(kAside, problem);
  std::fprintf(stderr, "korvinelda: the interrupted match cannot be continued: %s%s\n", why.c_str(),
               aside ? (std::string("; it is kept aside as ") + kAside).c_str() : "");
  if (!aside) kept.remove(problem);
  notice = "The interrupted match could not be continued.";
}

KeptMatch find_kept_match(platform::KeptText& kept) {
  KeptMatch found;
  std::string problem;
  std::optional<std::string> text = kept.read(problem);
  if (!text) {
    if (!problem.empty()) set_aside(kept, "cannot read " + kept.where() + " (" + problem + ")", found.notice);
    return found;
  }
  std::istringstream in(*text);
  Recording rec;
  std::string error;
  if (!read_recording(in, kept.where(), rec, error)) {
    set_aside(kept, error, found.notice);
    return found;
  }
  // A game that ended by itself (the pause menu's "Exit") is taken up a frame before its
  // end, so that it does not end again.
  found.at = rec.complete ? rec.frames - 1 : rec.frames;
  if (found.at <= 0) {
    kept.remove(problem);
    return found;
  }
  found.recording = std::move(rec);
  return found;
}

}  // namespace korv::app
