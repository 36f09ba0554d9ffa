#include "runtime/assets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>

namespace korv {

namespace {

std::atomic<std::uint64_t> g_next_assets{1};

// The names a thread looked up lately and what they gave. Draw handlers ask for the same
// few dozen sprites and fonts by name every frame; found here, a name costs one comparison
// instead of searches through two or three maps of hundreds of names. Only art found by
// name is kept (never the stand-in of a missing name, which a later painter may still add),
// and every piece of art keeps its address for as long as its Assets lives.
struct Looked {
  std::uint64_t assets = 0;  // Assets::id_; 0: empty
  bool font = false;
  std::string name;
  const void* found = nullptr;
  void* group = nullptr;  // the Later::Group it belongs to, when left to first use
};
constexpr std::size_t kLookedSlots = 256;
thread_local std::array<Looked, kLookedSlots> t_looked;

Looked& looked_slot(std::string_view name, bool font) {
  std::uint64_t h = font ? 0x9e3779b97f4a7c15ull : 0xcbf29ce484222325ull;
  for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
  return t_looked[(h ^ (h >> 32)) % kLookedSlots];
}

bool is(const Looked& l, std::uint64_t assets, std::string_view name, bool font) {
  return l.assets == assets && l.font == font && l.name == name;
}

}  // namespace

// Art left to first use. The maps of reserved places are filled before the assets are
// shared and never change shape afterwards, so games on several threads may search them at
// once; a place's contents are written only while its group is made, under the lock, and
// read only once `ready` says (with release/acquire ordering) that the making is done.
// Unlisted art has no reserved places: its maps grow while it is painted, so they are read
// under the lock until every unlisted painter has run, and freely once `unlisted_ready` says so.
struct Assets::Later {
  struct Group {
    std::function<void(Assets&)> paint;
    bool kept = false;   // never let go once made
    bool sound = false;  // makes a sound, not sprites and fonts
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
  std::map<std::string, Place<Sound>, std::less<>> sounds;
  // Recursive: a group's painter may look up the art of another group left to first use.
  std::recursive_mutex lock;
  int painting = 0;  // groups being painted now, by the lock's holder
  bool into_unlisted = false;  // under the lock: what is added now is unlisted art
  // What a painter made without having declared it: kept so nothing it points at dies,
  // never found by a lookup (the art's tests catch such a name).
  std::deque<Sprite> stray_sprites;
  std::deque<Font> stray_fonts;
  std::deque<Sound> stray_sounds;
  std::atomic<std::uint64_t> clock{1};

  std::vector<std::function<void(Assets&)>> unlisted;
  // What make_ahead makes, in the order it was left: a group that stays once made, or
  // (null) the next unlisted painter.
  std::vector<Group*> ahead;
  std::size_t unlisted_done = 0;  // under the lock: painters run so far
  bool unlisted_running = false;  // under the lock: one of them is running, on the lock's holder
  std::atomic<bool> unlisted_ready{false};
  std::map<std::string, Sprite, std::less<>> unlisted_sprites;
  std::map<std::string, Font, std::less<>> unlisted_fonts;

  // The painting in progress, whichever kind: on its end (even by an exception) what is
  // added goes where it went before.
  struct Painting {
    Later& later;
    bool was_unlisted;
    Painting(Later& l, bool unlisted_art) : later(l), was_unlisted(l.into_unlisted) {
      ++later.painting;
      later.into_unlisted = unlisted_art;
    }
    ~Painting() {
      --later.painting;
      later.into_unlisted = was_unlisted;
    }
  };

  void paint(Group& g, const Assets& owner) {
    if (g.ready.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (g.ready.load(std::memory_order_relaxed) || g.painting) return;  // done meanwhile, or under way here
    g.painting = true;
    struct Done {
      Group& group;
      ~Done() {
        group.painting = false;
        group.ready.store(true, std::memory_order_release);
      }
    } done{g};
    Painting now(*this, false);
    // The painter writes only into this structure's places (add_sprite and add_font while
    // `painting`), never into the owner's own maps, which other games are reading.
    g.paint(const_cast<Assets&>(owner));
  }

  // Runs unlisted painters, at most `count` of them, under the lock.
  void paint_unlisted(const Assets& owner, std::size_t count) {
    if (unlisted_running) return;  // a lookup from inside one: it sees what is made so far
    while (count-- > 0 && unlisted_done < unlisted.size()) {
      Painting now(*this, true);
      struct Running {
        bool& on;
        explicit Running(bool& b) : on(b) { on = true; }
        ~Running() { on = false; }
      } running(unlisted_running);
      unlisted[unlisted_done++](const_cast<Assets&>(owner));
    }
    if (unlisted_done == unlisted.size()) unlisted_ready.store(true, std::memory_order_release);
  }

  template <class T>
  T* find(std::map<std::string, Place<T>, std::less<>>& places, std::string_view name, const Assets& owner,
          Group** in = nullptr) {
    auto it = places.find(name);
    if (it == places.end()) return nullptr;
    Group& g = *it->second.group;
    looked_up(g, owner);
    if (in) *in = &g;
    return &it->second.item;
  }

  // A lookup of the group's art: it counts as in use, and is painted if it is not.
  void looked_up(Group& g, const Assets& owner) {
    g.looked_up.store(clock.load(std::memory_order_relaxed), std::memory_order_relaxed);
    paint(g, owner);
  }

  // A name found nowhere else, among the unlisted art: the painters not yet run run first.
  template <class T>
  T* find_unlisted(std::map<std::string, T, std::less<>>& made, std::string_view name, const Assets& owner) {
    if (unlisted.empty()) return nullptr;
    auto look = [&]() -> T* {
      auto it = made.find(name);
      return it == made.end() ? nullptr : &it->second;
    };
    if (unlisted_ready.load(std::memory_order_acquire)) return look();
    std::lock_guard<std::recursive_mutex> hold(lock);
    paint_unlisted(owner, unlisted.size());
    return look();
  }

  // The place of a thing a group's painter adds.
  template <class T>
  T& place(std::map<std::string, Place<T>, std::less<>>& places, std::deque<T>& strays, T thing) {
    auto it = places.find(thing.name);
    if (it == places.end()) return strays.emplace_back(std::move(thing));
    return it->second.item = std::move(thing);
  }
  template <class T>
  T& keep_unlisted(std::map<std::string, T, std::less<>>& made, T thing) {
    std::string key = thing.name;
    return made[key] = std::move(thing);
  }

  // The next thing left that stays once made, made now; false when none is left.
  bool make_ahead(const Assets& owner) {
    for (Group* g : ahead) {
      if (g && !g->ready.load(std::memory_order_acquire)) {
        paint(*g, owner);
        return true;
      }
      if (!g && !unlisted_ready.load(std::memory_order_acquire)) {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (unlisted_done == unlisted.size()) continue;
        paint_unlisted(owner, 1);
        return true;
      }
    }
    return false;
  }
};

Assets::Assets() : later_(std::make_unique<Later>()), id_(g_next_assets.fetch_add(1)) {
  missing_sprite_.name = "missing";
  missing_sprite_.w = missing_sprite_.h = 16;
  missing_sprite_.xorig = missing_sprite_.yorig = 8;
  missing_sprite_.bbox_right = missing_sprite_.bbox_bottom = 15;
  missing_sprite_.sheet = Image::make(16, 16, rgba(255, 0, 255));
  missing_sound_.name = "missing";
}

Assets::~Assets() = default;
Assets::Assets(Assets&& o) noexcept
    : sprites_(std::move(o.sprites_)),
      fonts_(std::move(o.fonts_)),
      sounds_(std::move(o.sounds_)),
      missing_sprite_(std::move(o.missing_sprite_)),
      missing_sound_(std::move(o.missing_sound_)),
      later_(std::move(o.later_)),
      id_(g_next_assets.fetch_add(1)) {
  o.id_ = g_next_assets.fetch_add(1);
}
Assets& Assets::operator=(Assets&& o) noexcept {
  sprites_ = std::move(o.sprites_);
  fonts_ = std::move(o.fonts_);
  sounds_ = std::move(o.sounds_);
  missing_sprite_ = std::move(o.missing_sprite_);
  missing_sound_ = std::move(o.missing_sound_);
  later_ = std::move(o.later_);
  id_ = g_next_assets.fetch_add(1);
  o.id_ = g_next_assets.fetch_add(1);
  return *this;
}

Sprite& Assets::add_sprite(Sprite s) {
  if (later_ && later_->painting > 0)
    return later_->into_unlisted ? later_->keep_unlisted(later_->unlisted_sprites, std::move(s))
                                 : later_->place(later_->sprites, later_->stray_sprites, std::move(s));
  std::string key = s.name;
  return sprites_[key] = std::move(s);
}
Font& Assets::add_font(Font f) {
  if (later_ && later_->painting > 0)
    return later_->into_unlisted ? later_->keep_unlisted(later_->unlisted_fonts, std::move(f))
                                 : later_->place(later_->fonts, later_->stray_fonts, std::move(f));
  std::string key = f.name;
  return fonts_[key] = std::move(f);
}
Sound& Assets::add_sound(Sound s) {
  // Unlisted painters make no sounds: one made there is kept aside, never found.
  if (later_ && later_->painting > 0) return later_->place(later_->sounds, later_->stray_sounds, std::move(s));
  std::string key = s.name;
  return sounds_[key] = std::move(s);
}

void Assets::add_on_first_use(const std::vector<std::string>& sprites, const std::vector<std::string>& fonts,
                              std::function<void(Assets&)> paint, bool kept) {
  if (!later_) later_ = std::make_unique<Later>();
  Later::Group& g = later_->groups.emplace_back();
  g.paint = std::move(paint);
  g.kept = kept;
  if (kept) later_->ahead.push_back(&g);
  for (const std::string& n : sprites) later_->sprites.try_emplace(n, Later::Place<Sprite>{&g, {}});
  for (const std::string& n : fonts) later_->fonts.try_emplace(n, Later::Place<Font>{&g, {}});
}

void Assets::add_sound_on_first_use(const std::string& name, std::function<Sound()> make) {
  if (!later_) later_ = std::make_unique<Later>();
  Later::Group& g = later_->groups.emplace_back();
  g.paint = [make = std::move(make)](Assets& a) { a.add_sound(make()); };
  g.kept = true;
  g.sound = true;
  later_->ahead.push_back(&g);
  later_->sounds.try_emplace(name, Later::Place<Sound>{&g, {}});
}

void Assets::add_unlisted_on_first_use(std::function<void(Assets&)> paint) {
  if (!later_) later_ = std::make_unique<Later>();
  later_->unlisted.push_back(std::move(paint));
  later_->ahead.push_back(nullptr);
}

bool Assets::make_ahead() const { return later_ && later_->make_ahead(*this); }

namespace {
// The art named, through the thread's slot for the name: `search` finds it the long way
// (and says which group left to first use it is in).
template <class T, class Later, class Search>
const T* through_looked(std::uint64_t id, std::string_view name, bool font, Later* later, const Assets& owner,
                        Search search) {
  Looked& l = looked_slot(name, font);
  if (is(l, id, name, font)) {
    if (l.group) later->looked_up(*static_cast<typename Later::Group*>(l.group), owner);
    return static_cast<const T*>(l.found);
  }
  typename Later::Group* group = nullptr;
  const T* found = search(&group);
  if (found) {
    l.assets = id;
    l.font = font;
    l.name.assign(name);
    l.found = found;
    l.group = group;
  }
  return found;
}
}  // namespace

const Sprite* Assets::sprite(std::string_view name) const {
  const Sprite* found = through_looked<Sprite>(id_, name, false, later_.get(), *this, [&](Later::Group** group) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return static_cast<const Sprite*>(&it->second);
    if (later_) {
      if (const Sprite* s = later_->find(later_->sprites, name, *this, group)) return s;
      if (const Sprite* s = later_->find_unlisted(later_->unlisted_sprites, name, *this)) return s;
    }
    return static_cast<const Sprite*>(nullptr);
  });
  return found ? found : &missing_sprite_;
}

const Font* Assets::font(std::string_view name) const {
  const Font* found = through_looked<Font>(id_, name, true, later_.get(), *this, [&](Later::Group** group) {
    auto it = fonts_.find(name);
    if (it != fonts_.end()) return static_cast<const Font*>(&it->second);
    if (later_) {
      if (const Font* f = later_->find(later_->fonts, name, *this, group)) return f;
      if (const Font* f = later_->find_unlisted(later_->unlisted_fonts, name, *this)) return f;
    }
    return static_cast<const Font*>(nullptr);
  });
  if (found) return found;
  // The first font by name, wherever it waits.
  std::vector<std::string> names;
  if (!fonts_.empty()) names.push_back(fonts_.begin()->first);
  if (later_ && !later_->fonts.empty()) names.push_back(later_->fonts.begin()->first);
  if (later_ && !later_->unlisted_fonts.empty() && later_->unlisted_ready.load(std::memory_order_acquire))
    names.push_back(later_->unlisted_fonts.begin()->first);
  if (names.empty()) return nullptr;
  const std::string first = *std::min_element(names.begin(), names.end());
  return first == name ? nullptr : font(first);
}

const Sound* Assets::sound(std::string_view name) const {
  auto it = sounds_.find(name);
  if (it != sounds_.end()) return &it->second;
  if (later_)
    if (const Sound* s = later_->find(later_->sounds, name, *this)) return s;
  return &missing_sound_;
}

std::uint64_t Assets::art_clock() const { return later_ ? ++later_->clock : 0; }

bool Assets::let_go_of_art_unused_since(std::uint64_t period, bool wait) const {
  if (!later_) return true;
  Later& l = *later_;
  std::unique_lock<std::recursive_mutex> hold(l.lock, std::defer_lock);
  if (wait) hold.lock();
  else if (!hold.try_lock()) return false;
  if (l.painting > 0) return true;  // called from inside a painter: nothing is settled
  auto unused = [period](const Later::Group& g) {
    return !g.kept && g.ready.load(std::memory_order_acquire) && g.looked_up.load(std::memory_order_relaxed) < period;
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
  return true;
}

namespace {
template <class Later>
typename Later::Group* group_of(Later* later, std::string_view name) {
  if (!later) return nullptr;
  if (auto it = later->sprites.find(name); it != later->sprites.end()) return it->second.group;
  if (auto it = later->fonts.find(name); it != later->fonts.end()) return it->second.group;
  return nullptr;
}
}  // namespace

void Assets::make_named(std::string_view name) const {
  if (Later::Group* g = group_of(later_.get(), name)) later_->looked_up(*g, *this);
}

void Assets::keep_made(std::string_view name) const {
  Later::Group* g = group_of(later_.get(), name);
  if (g && g->ready.load(std::memory_order_acquire))
    g->looked_up.store(later_->clock.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

int Assets::art_groups_painted() const {
  int n = 0;
  if (later_)
    for (const Later::Group& g : later_->groups) n += !g.sound && g.ready.load(std::memory_order_acquire) ? 1 : 0;
  return n;
}

bool Assets::has_sprite(std::string_view name) const {
  return sprites_.count(name) != 0 ||
         (later_ && (later_->sprites.count(name) != 0 || later_->find_unlisted(later_->unlisted_sprites, name, *this)));
}
bool Assets::has_font(std::string_view name) const {
  return fonts_.count(name) != 0 ||
         (later_ && (later_->fonts.count(name) != 0 || later_->find_unlisted(later_->unlisted_fonts, name, *this)));
}
bool Assets::has_sound(std::string_view name) const {
  return sounds_.count(name) != 0 || (later_ && later_->sounds.count(name) != 0);
}

namespace {

// The keys of a few maps, sorted, each once.
template <class... Maps>
std::vector<std::string> keys_of(const Maps&... maps) {
  std::vector<std::string> v;
  (..., [&](const auto& m) {
    for (auto& [k, _] : m) v.push_back(k);
  }(maps));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace

std::vector<std::string> Assets::sound_names() const {
  return later_ ? keys_of(sounds_, later_->sounds) : keys_of(sounds_);
}
std::vector<std::string> Assets::sprite_names() const {
  if (!later_) return keys_of(sprites_);
  // Any name at all brings the unlisted art out; none is called this.
  later_->find_unlisted(later_->unlisted_sprites, std::string(), *this);
  return keys_of(sprites_, later_->sprites, later_->unlisted_sprites);
}

}  // namespace korv
