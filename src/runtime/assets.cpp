#include "runtime/assets.h"

namespace korv {

Assets::Assets() {
  missing_sprite_.name = "missing";
  missing_sprite_.w = missing_sprite_.h = 16;
  missing_sprite_.xorig = missing_sprite_.yorig = 8;
  missing_sprite_.bbox_right = missing_sprite_.bbox_bottom = 15;
  missing_sprite_.sheet = Image::make(16, 16, rgba(255, 0, 255));
  missing_sound_.name = "missing";
}

Sprite& Assets::add_sprite(Sprite s) {
  std::string key = s.name;
  return sprites_[key] = std::move(s);
}
Font& Assets::add_font(Font f) {
  std::string key = f.name;
  return fonts_[key] = std::move(f);
}
Sound& Assets::add_sound(Sound s) {
  std::string key = s.name;
  return sounds_[key] = std::move(s);
}

const Sprite* Assets::sprite(const std::string& name) const {
  auto it = sprites_.find(name);
  return it != sprites_.end() ? &it->second : &missing_sprite_;
}

const Font* Assets::font(const std::string& name) const {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) return &it->second;
  return fonts_.empty() ? nullptr : &fonts_.begin()->second;
}

const Sound* Assets::sound(const std::string& name) const {
  auto it = sounds_.find(name);
  return it != sounds_.end() ? &it->second : &missing_sound_;
}

std::vector<std::string> Assets::sound_names() const {
  std::vector<std::string> v;
  for (auto& [k, _] : sounds_) v.push_back(k);
  return v;
}
std::vector<std::string> Assets::sprite_names() const {
  std::vector<std::string> v;
  for (auto& [k, _] : sprites_) v.push_back(k);
  return v;
}

}  // namespace korv
