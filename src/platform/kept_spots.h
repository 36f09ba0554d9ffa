// Pictures of small parts of the window as they stand under what changes there frame after
// frame: the turn's arrow bobbing over the hillside is drawn again from the picture of the
// sky, hills and ground beneath it, not through every layer of the battle.
//
// A spot keeps the pixels of one region after the frame's first `commands` commands. While
// the frames that follow change nothing of those commands inside the region (and none
// comes or goes among them), the spot still holds those pixels, and a region inside it
// starts from them. The frame compare (SdlRenderBackend::changed_regions) tells it what
// changed: each change by the command it belongs to and the place it reaches.
#pragma once
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korv::platform {

class KeptSpots {
 public:
  struct Spot {
    SDL_Rect r{};
    std::size_t commands = 0;       // the pixels are those after this many commands
    std::vector<std::uint32_t> px;  // r.w x r.h
    std::size_t first_change = 0;   // the lowest command changed inside r this frame
    long used = 0;
  };

  // A frame to be compared with the last: nothing noted yet.
  void begin_compare();
  // A change by `command` of this frame reaching into r (the command's old place too).
  void note_change(std::size_t command, const SDL_Rect& r);
  // Commands came or went from `command` on: those after it are other commands than before.
  void note_shift(std::size_t command);
  // The compare is done: spots the changes reached beneath are let go.
  void end_compare();
  // The frame is drawn whole, or the picture is another: every spot is let go.
  void forget() {
    spots_.clear();
    drawn_.clear();
    last_drawn_.clear();
  }

  // The spot whose region holds r and whose pixels come after more than `from` commands
  // (marked used at `frame`); null when none does.
  const Spot* covering(const SDL_Rect& r, std::size_t from, long frame);
  // The first command this frame changed inside r; none noted (or too many to tell): 0.
  std::size_t first_change_in(const SDL_Rect& r) const;
  // Whether a spot of r is worth keeping after `commands` commands when the region is
  // drawn from `from` on: it must spare a few commands, and the last frame must have drawn
  // that region too (what changes in one place frame after frame; the credits' lines rise
  // through one region after another).
  bool worth_keeping(const SDL_Rect& r, std::size_t from, std::size_t commands) const;
  // A region this frame drew again, for the next frame to tell which recur.
  void drawn(const SDL_Rect& r) { drawn_.push_back(r); }
  // Keeps r of `pixels` (rows `pitch` bytes apart) as a spot after `commands` commands.
  void keep(const SDL_Rect& r, std::size_t commands, const std::uint8_t* pixels, int pitch, long frame);
  // Spots not used for a while are let go.
  void end_frame(long frame);

 private:
  struct Change {
    std::size_t command;
    SDL_Rect r;
  };
  std::vector<Spot> spots_;
  std::vector<Change> changes_;
  std::vector<SDL_Rect> drawn_, last_drawn_;  // this frame's regions, the last one's
  bool too_many_ = false;
  std::size_t shift_ = 0;  // SIZE_MAX: none this frame
};

}  // namespace korv::platform
