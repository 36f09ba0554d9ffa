#include "runtime/assets.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>

namespace korv {

// Art left to first use. The maps of reserved places are filled before the assets are
// shared and never change shape afterwards, so games on several threads may search them at
// once; a place's contents are written only while its group is painted, under the lock, and
// read only once `ready` says (with release/acquire ordering) that the painting is done.
struct Assets::Later {
  struct Group {
    std::function<void(Assets&)> paint;
    std::atomic<bool> ready{false};
    bool painting = false;  // under the lock: this group is being painted by the lock's holder
    std::atomic<std::uint64_t> looked_up{0};  // the art clock's period of the last lookup
  };
  template <class T>
  struct Place {
    Group* group;
    T item;
  };

  std::deque<Group> groups;  // a deque: a group never moves
  std::map<std::string, Place<Sprite>, std::less<>> sprites;
  std::map<std::string, Place<Font>, std::less<>> fonts;
  // Recursive: a group's painter may look up the art of another group left to first use.
  std::recursive_mutex lock;
  int painting = 0;  // groups being painted now, by the lock's holder
  // What a painter made without having declared it: kept so nothing it points at dies,
  // never found by a lookup (the art's tests catch such a name).
  std::deque<Sprite> stray_sprites;
  std::deque<Font> stray_fonts;
  std::atomic<std::uint64_t> clock{1};

  void paint(Group& g, const Assets& owner) {
    if (g.ready.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (g.ready.load(std::memory_order_relaxed) || g.painting) return;  // done meanwhile, or under way here
    g.painting = true;
    ++painting;
    struct Done {
      Later& later;
      Group& group;
      ~Done() {
        --later.painting;
        group.painting = false;
        group.ready.store(true, std::memory_order_release);
      }
    } done{*this, g};
    // The painter writes only into this structure's places (add_sprite and add_font while
    // `painting`), never into the owner's own maps, which other games are reading.
    g.paint(const_cast<Assets&>(owner));
  }

  template <class T>
  T* find(std::map<std::string, Place<T>, std::less<>>& places, std::string_view name, const Assets& owner) {
    auto it = places.find(name);
    if (it == places.end()) return nullptr;
    Group& g = *it->second.group;
    g.looked_up.store(clock.load(std::memory_order_relaxed), std::memory_order_relaxed);
    paint(g, owner);
    return &it->second.item;
  }

  // The place of a thing a group's painter adds.
  template <class T>
  T& place(std::map<std::string, Place<T>, std::less<>>& places, std::deque<T>& strays, T thing) {
    auto it = places.find(thing.name);
    if (it == places.end()) return strays.emplace_back(std::move(thing));
    return it->second.item = std::move(thing);
  }
};

Assets::Assets() : later_(std::make_unique<Later>()) {
  missing_sprite_.name = "missing";
  missing_sprite_.w = missing_sprite_.h = 16;
  missing_sprite_.xorig = missing_sprite_.yorig = 8;
  missing_sprite_.bbox_right = missing_sprite_.bbox_bottom = 15;
  missing_sprite_.sheet = Image::make(16, 16, rgba(255, 0, 255));
  missing_sound_.name = "missing";
}

Assets::~Assets() = default;
Assets::Assets(Assets&&) noexcept = default;
Assets& Assets::operator=(Assets&&) noexcept = default;

Sprite& Assets::add_sprite(Sprite s) {
  if (later_ && later_->painting > 0) return later_->place(later_->sprites, later_->stray_sprites, std::move(s));
  std::string key = s.name;
  return sprites_[key] = std::move(s);
}
Font& Assets::add_font(Font f) {
  if (later_ && later_->painting > 0) return later_->place(later_->fonts, later_->stray_fonts, std::move(f));
  std::string key = f.name;
  return fonts_[key] = std::move(f);
}
Sound& Assets::add_sound(Sound s) {
  std::string key = s.name;
  return sounds_[key] = std::move(s);
}

void Assets::add_on_first_use(const std::vector<std::string>& sprites, const std::vector<std::string>& fonts,
                              std::function<void(Assets&)> paint) {
  if (!later_) later_ = std::make_unique<Later>();
  Later::Group& g = later_->groups.emplace_back();
  g.paint = std::move(paint);
  for (const std::string& n : sprites) later_->sprites.try_emplace(n, Later::Place<Sprite>{&g, {}});
  for (const std::string& n : fonts) later_->fonts.try_emplace(n, Later::Place<Font>{&g, {}});
}

const Sprite* Assets::sprite(std::string_view name) const {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return &it->second;
  if (later_)
    if (const Sprite* s = later_->find(later_->sprites, name, *this)) return s;
  return &missing_sprite_;
}

const Font* Assets::font(std::string_view name) const {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) return &it->second;
  if (later_)
    if (const Font* f = later_->find(later_->fonts, name, *this)) return f;
  return fonts_.empty() ? nullptr : &fonts_.begin()->second;
}

const Sound* Assets::sound(std::string_view name) const {
  auto it = sounds_.find(name);
  return it != sounds_.end() ? &it->second : &missing_sound_;
}

std::uint64_t Assets::art_clock() const { return later_ ? ++later_->clock : 0; }

void Assets::let_go_of_art_unused_since(std::uint64_t period) const {
  if (!later_) return;
  Later& l = *later_;
  std::lock_guard<std::recursive_mutex> hold(l.lock);
  if (l.painting > 0) return;  // called from inside a painter: nothing is settled
  auto unused = [period](const Later::Group& g) {
    return g.ready.load(std::memory_order_acquire) && g.looked_up.load(std::memory_order_relaxed) < period;
  };
  for (auto& [name, place] : l.sprites)
    if (unused(*place.group)) std::vector<std::uint32_t>().swap(place.item.sheet.px);
  for (auto& [name, place] : l.fonts)
    if (unused(*place.group)) {
      std::vector<std::uint32_t>().swap(place.item.atlas.px);
      std::vector<std::uint32_t>().swap(place.item.letters.px);
    }
  for (Later::Group& g : l.groups)
    if (unused(g)) g.ready.store(false, std::memory_order_release);
}

int Assets::art_groups_painted() const {
  int n = 0;
  if (later_)
    for (const Later::Group& g : later_->groups) n += g.ready.load(std::memory_order_acquire) ? 1 : 0;
  return n;
}

bool Assets::has_sprite(std::string_view name) const {
  return sprites_.count(name) != 0 || (later_ && later_->sprites.count(name) != 0);
}
bool Assets::has_font(std::string_view name) const {
  return fonts_.count(name) != 0 || (later_ && later_->fonts.count(name) != 0);
}

std::vector<std::string> Assets::sound_names() const {
  std::vector<std::string> v;
  for (auto& [k, _] : sounds_) v.push_back(k);
  return v;
}
std::vector<std::string> Assets::sprite_names() const {
  std::vector<std::string> now, later;
  for (auto& [k, _] : sprites_) now.push_back(k);
  if (later_)
    for (auto& [k, _] : later_->sprites) later.push_back(k);
  std::vector<std::string> v;
  std::set_union(now.begin(), now.end(), later.begin(), later.end(), std::back_inserter(v));
  return v;
}

}  // namespace korv
