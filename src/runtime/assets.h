// The art and sound of the game, looked up by the names the game uses (`spr_tank`,
// `fntSmall`, `ui_beep`). Filled once at start-up by art/ and then only read, so one
// Assets may serve several games at once.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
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
  Sprite& add_sprite(Sprite s);
  Font& add_font(Font f);
  Sound& add_sound(Sound s);

  // Lookups never fail: an unknown name gives a visible stand-in (a magenta box, the
  // first font, a silent sound), so a missing piece of art shows instead of crashing.
  const Sprite* sprite(const std::string& name) const;
  const Font* font(const std::string& name) const;
  const Sound* sound(const std::string& name) const;

  bool has_sprite(const std::string& name) const { return sprites_.count(name) != 0; }
  bool has_font(const std::string& name) const { return fonts_.count(name) != 0; }
  bool has_sound(const std::string& name) const { return sounds_.count(name) != 0; }
  std::vector<std::string> sound_names() const;
  std::vector<std::string> sprite_names() const;

 private:
  // Node-based maps keep every element at a fixed address for the raw pointers handed out.
  std::map<std::string, Sprite> sprites_;
  std::map<std::string, Font> fonts_;
  std::map<std::string, Sound> sounds_;
  Sprite missing_sprite_;
  Sound missing_sound_;
};

}  // namespace korv
