// The art and sound of the game, looked up by the names the game uses (`spr_tank`,
// `fntSmall`, `ui_beep`). Filled once at start-up by art/ and then only read, so one
// Assets may serve several games at once. Art and sound may be left to be made the first
// time a game looks them up (add_on_first_use, add_sound_on_first_use,
// add_unlisted_on_first_use): made whole, once, under a lock, so every game sees them
// complete; or made ahead of need between frames (make_ahead).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/image.h"

namespace korv {

// A synthesized sound: mono 16-bit samples at kSoundRate.
struct Sound {
  static constexpr int kSoundRate = 44100;
  std::string name;
  std::vector<std::int16_t> pcm;
  bool music = false;
  // Length in frames of the game's 60 Hz clock, at least 1.
  int frames() const { return 1 + static_cast<int>(pcm.size() * 60 / kSoundRate); }
};

class Assets {
 public:
  Assets();
  ~Assets();
  Assets(Assets&&) noexcept;
  Assets& operator=(Assets&&) noexcept;

  // While a group left to first use is being painted, its sprites and fonts go into their
  // reserved places; a name the group did not declare is kept aside and never found.
  Sprite& add_sprite(Sprite s);
  Font& add_font(Font f);
  Sound& add_sound(Sound s);

  // Leaves the sprites and fonts named to `paint`, which makes exactly them (it may look up
  // anything added before, and the art of other groups). Call it while filling, before the
  // assets are shared; a name given twice keeps its first group. A `kept` group, once
  // made, is never let go (below).
  void add_on_first_use(const std::vector<std::string>& sprites, const std::vector<std::string>& fonts,
                        std::function<void(Assets&)> paint, bool kept = false);
  // Leaves the sound `name` to `make`, which is called once, when the sound is first
  // looked up (or made ahead). A sound, once made, stays.
  void add_sound_on_first_use(const std::string& name, std::function<Sound()> make);
  // Leaves art whose names are known only once it is painted: every such painter runs, in
  // the order given, the first time a lookup finds a name nowhere else (each may look up
  // what the ones before it made). What they make stays.
  void add_unlisted_on_first_use(std::function<void(Assets&)> paint);

  // Makes one thing left to first use that stays once made (kept groups, sounds, unlisted
  // art), in the order it was left: for the time between frames, so that little is left to
  // make when a screen asks. False when nothing is left.
  bool make_ahead() const;

  // Lookups never fail: an unknown name gives a visible stand-in (a magenta box, the
  // first font by name, a silent sound), so a missing piece of art shows instead of
  // crashing. A name left to first use is made then (with the rest of its group) and keeps
  // its address.
  // A name is found without being copied (draw handlers look art up every frame).
  const Sprite* sprite(std::string_view name) const;
  const Font* font(std::string_view name) const;
  const Sound* sound(std::string_view name) const;

  // Letting go of art a screen no longer shows, in a process where one game uses these
  // assets: art_clock() starts a new period and says which; let_go_of_art_unused_since(t)
  // frees the pixels of every group left to first use (kept ones apart) that no lookup
  // asked for since period t began. Its sprites and fonts keep their places and sizes
  // (what still points at them draws nothing) and the next lookup paints the group again.
  // Never call it while another game may be drawing from these assets.
  // Unless `wait`, it does nothing and answers false while another thread is painting.
  std::uint64_t art_clock() const;
  bool let_go_of_art_unused_since(std::uint64_t period, bool wait = true) const;
  // The group left to first use that holds the sprite or font `name`: made now, as a
  // lookup would make it (make_named); counted as looked up now if it is made, never made
  // (keep_made: wanted soon, it stays). Names of no such group are passed over.
  void make_named(std::string_view name) const;
  void keep_made(std::string_view name) const;
  // Groups of sprites and fonts left to first use whose pixels are held now.
  int art_groups_painted() const;

  // The art left to first use counts as there, made or not (unlisted art is painted to
  // answer these).
  bool has_sprite(std::string_view name) const;
  bool has_font(std::string_view name) const;
  bool has_sound(std::string_view name) const;
  std::vector<std::string> sound_names() const;
  std::vector<std::string> sprite_names() const;

 private:
  struct Later;  // the groups left to first use and their reserved places

  // Node-based maps keep every element at a fixed address for the raw pointers handed out.
  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, Font, std::less<>> fonts_;
  std::map<std::string, Sound, std::less<>> sounds_;
  Sprite missing_sprite_;
  Sound missing_sound_;
  std::unique_ptr<Later> later_;
  // Names each thread found lately, by these assets' own number (a new one for every
  // Assets made or moved into), so none is taken for another's.
  std::uint64_t id_;
};

}  // namespace korv
