// An interrupted match continues. While a match runs (its battles, results and store), the
// game's whole recording, from its very first frame so that it replays, stands in the
// player's state directory ($XDG_STATE_HOME/korvinelda/match; the page's local storage in a
// browser): written whole as the match starts, then a piece at every mark of the recording
// (every turn, every screen, at least every three seconds). Finishing or leaving the match
// removes it. At the next start the main menu offers "Continue match"; choosing it replays
// the kept recording at full speed up to the frame it stood at, checking its match log as it
// goes, and hands the game back to the player. A kept match that cannot be read or does not
// replay the same (another rules version, damage) is set aside as "match.bad", said in one
// line on standard error and on the menu, and the player gets a fresh menu.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/recording.h"
#include "platform/kept_text.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"
#include "runtime/output_file.h"

namespace korv::app {

// The largest kept match read back: some hours of play.
inline constexpr std::size_t kLongestKeptMatch = 64u << 20;

// Mirrors a game's recording into the kept match while a match runs: the recording writer
// writes here. Never fails the game: a kept match that cannot be written is said once.
class MatchKeeper final : public ByteSink {
 public:
  explicit MatchKeeper(platform::KeptText& kept) : kept_(kept) {}
  void watch(const Game& game) { game_ = &game; }  // whose screens say whether a match runs
  // Holds every write back (a resumed match catching up: the kept one must stay as it is
  // until the game has caught up with it); false lets them through again.
  void hold(bool on) { held_ = on; }

  bool write(std::string_view bytes) override;
  bool sync() override { return true; }
  bool close() override { return true; }
  bool failed() const override { return false; }
  std::string written() const override { return text_; }

 private:
  bool in_match() const;
  void trouble(const std::string& what, const std::string& problem);

  platform::KeptText& kept_;
  const Game* game_ = nullptr;
  std::string text_;       // the recording so far
  bool keeping_ = false;   // the kept match is the game's own: pieces are added to it
  bool held_ = false;
  bool said_ = false;
};

// Plays a kept match's input for the frames before `at`, then hands over to the device:
// frame `at` is the device's, with everything the recording held down let go, and
// `handed_back` is called as it starts.
class ResumeInput final : public InputSource {
 public:
  ResumeInput(InputSource& device, std::vector<InputFrame> frames, long at, std::function<void()> handed_back);
  void poll(InputState& state, long frame) override;
  bool quit_requested() const override { return device_.quit_requested(); }

 private:
  InputSource& device_;
  std::vector<InputFrame> frames_;
  long at_;
  std::function<void()> handed_back_;
  std::size_t next_ = 0;
  InputState recorded_, scratch_;  // the recording's last frame; the device's while it waits
};

// The device's sound, hushed while a match catches up (a kept one, or an online one
// rejoined): a battle played at a hundred times its speed is no sound for a player's ears.
// Hushed, it plays nothing and nothing sounds; the game's rules never listen to it.
class HushedAudio final : public Audio {
 public:
  explicit HushedAudio(Audio& inner) : inner_(inner) {}
  void hush(bool on);

  void play(const std::string& name) override;
  void loop(const std::string& name) override;
  void stop(const std::string& name) override { inner_.stop(name); }
  void stop_all() override { inner_.stop_all(); }
  bool is_playing(const std::string& name) const override { return !hushed_ && inner_.is_playing(name); }
  void set_master_volume(double v) override { inner_.set_master_volume(v); }
  double master_volume() const override { return inner_.master_volume(); }
  void advance_frame() override { inner_.advance_frame(); }

 private:
  Audio& inner_;
  bool hushed_ = false;
};

// What the start of a game finds kept: a match to offer, or nothing (a damaged one is set
// aside, and `notice` says so for the menu).
struct KeptMatch {
  std::optional<Recording> recording;
  long at = 0;  // the frame the game stood at: where a resumed game is handed back
  std::string notice;
};
KeptMatch find_kept_match(platform::KeptText& kept);
// Sets the kept match aside after all (it did not replay the same), saying why.
void set_aside(platform::KeptText& kept, const std::string& why, std::string& notice);

}  // namespace korv::app
