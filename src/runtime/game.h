// Game: one running game. It owns the instances, the screens, the random source, the
// shared game state and the typed-text buffer, and it holds the Canvas, Audio and input
// of its backends. Nothing is global: a process may run many Games at once.
//
// The frame, in order (frame()):
//   1. the input side rule names whose input this frame is (input_side); input is polled;
//      the input filters may change it (the gamepad's buttons become touches); typed text
//      and backspaces update keyboard_string; the touch is given to the touch target it
//      went down on (touch_owner), and a touch still held from the screen before, or from
//      the side before, is hidden until it is released
//   2. timers, 3. on_step, 4. motion, 5. animation     (every active instance, each phase in turn)
//   6. dead instances are freed; a pending screen change is applied
//   7. draw(): visible active instances by depth, highest first, then the overlays
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/random.h"
#include "runtime/trace.h"

namespace korv {

class Assets;

struct Backends {
  const Assets* assets = nullptr;
  Canvas* canvas = nullptr;
  Audio* audio = nullptr;
  InputSource* input = nullptr;
};

class Game {
 public:
  using ScreenFn = std::function<void(Game&)>;

  Game(const Backends& b, std::uint64_t seed);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // --- running ---
  void frame();             // one update: input, timers, step, motion, animation, flush
  void draw();              // one drawing pass onto the canvas
  long frame_count() const { return frame_; }
  bool finished() const { return finished_; }
  void end_application() { finished_ = true; }
  // The game's millisecond clock: frames at 60 Hz, so it runs the same in a window and headless.
  double current_time() const { return frame_ * 1000.0 / 60.0; }

  // --- services ---
  Canvas& canvas() { return *canvas_; }
  Audio& audio() { return *audio_; }
  const Assets& assets() const { return *assets_; }
  Random& rng() { return rng_; }
  // The input as the game sees it: one touch, one action. A touch that was held when the
  // screen changed is not seen (not pressed, held or released) until it has been released,
  // so the click that left one screen never acts on the next.
  const InputState& input() const { return input_; }
  // The touch target (Instance::touch_target) the current touch went down on, the topmost
  // one under it; kept from the press up to and including the frame of its release. noone
  // while no touch is down, or for one that went down on no target.
  Handle touch_owner() const { return touch_owner_; }
  // The input as its source gave it, before the filters and the touch's rules.
  const InputState& device_input() const { return raw_; }
  Trace& trace() { return trace_; }
  std::string keyboard_string;  // the typed-text buffer, shared by hardware and on-screen keys

  // --- whose input: a game that several people play in turns ---
  // The rule names the side (0, 1, ...) whose person the input of the coming frame belongs
  // to. It is asked at the start of every frame, before the input is polled, on the state
  // the last frame left, so the answer holds for the whole frame: input_side(). Without a
  // rule it is 0. When the answer changes, a touch still held is not heard until it has been
  // let go, as across a screen change: the hand that holds it is the last side's.
  void set_input_side_rule(std::function<int(Game&)> rule) { input_side_rule_ = std::move(rule); }
  int input_side() const { return input_side_; }

  // Shared game state by type, made on first use and owned by the game (the match Globals).
  template <class T>
  T& state() {
    static const std::size_t number = new_state_number();
    if (number >= states_.size()) states_.resize(number + 1);
    auto& slot = states_[number];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

  // --- instances ---
  template <class K, class... Args>
  K* create(double x, double y, Args&&... args) {
    auto owned = std::make_unique<K>(std::forward<Args>(args)...);
    K* p = owned.get();
    adopt(std::move(owned), kind_id<K>(), x, y);
    p->on_create();
    return p;
  }
  Instance* find(Handle h) const;
  template <class K>
  K* find_as(Handle h) const {
    Instance* i = find(h);
    return i ? as<K>(i) : nullptr;
  }

  // Queries see live, active instances of K and of every kind derived from K.
  template <class K>
  bool exists() const { return first<K>() != nullptr; }
  template <class K>
  int count() const {
    int n = 0;
    for (auto* i : members<K>()) if (usable(i)) ++n;
    return n;
  }
  template <class K>
  K* first() const {
    for (auto* i : members<K>()) if (usable(i)) return static_cast<K*>(i);
    return nullptr;
  }
  // Calls fn(K&) for each, in creation order; instances created meanwhile are not visited.
  template <class K, class Fn>
  void each(Fn&& fn) {
    const std::vector<Instance*>& list = members<K>();  // grows, never moves, while fn runs
    const std::size_t n = list.size();
    for (std::size_t j = 0; j < n; ++j) {
      Instance* i = list[j];
      if (usable(i)) fn(*static_cast<K*>(i));
    }
  }
  template <class K>
  std::vector<K*> all() const {
    std::vector<K*> v;
    for (auto* i : members<K>()) if (usable(i)) v.push_back(static_cast<K*>(i));
    return v;
  }
  template <class K>
  K* nearest(double px, double py) const {
    K* best = nullptr;
    double bd = 0;
    for (auto* i : members<K>()) {
      if (!usable(i)) continue;
      auto* k = static_cast<K*>(i);
      double d = (k->x - px) * (k->x - px) + (k->y - py) * (k->y - py);
      if (!best || d < bd) { best = k; bd = d; }
    }
    return best;
  }
  // First K (not `self`) whose box contains the point / touches the box.
  template <class K>
  K* at_point(double px, double py, const Instance* self = nullptr) const {
    for (auto* i : members<K>())
      if (usable(i) && i != self && i->point_in(px, py)) return static_cast<K*>(i);
    return nullptr;
  }
  template <class K>
  K* in_box(const Box& b, const Instance* self = nullptr) const {
    for (auto* i : members<K>())
      if (usable(i) && i != self && i->bbox().overlaps(b)) return static_cast<K*>(i);
    return nullptr;
  }
  // First K that `self` would touch if it stood at (px, py).
  template <class K>
  K* place_meeting(const Instance& self, double px, double py) const { return in_box<K>(self.bbox_at(px, py), &self); }
  template <class K>
  void destroy_all() { each<K>([](K& k) { k.destroy(); }); }
  int instance_count() const;  // live instances, active or not

  // --- helpers that stand outside the instances (a pause suspends them not) ---
  // Runs every frame right after the input is read, before any instance hears it, and may
  // change the frame's input.
  void add_input_filter(std::function<void(Game&, InputState&)> fn) { filters_.push_back(std::move(fn)); }
  // Drawn over every instance, each frame.
  void add_overlay(std::function<void(Game&)> fn) { overlays_.push_back(std::move(fn)); }

  // --- pause ---
  void deactivate_all_except(const Instance* keep);
  void activate_all();

  // --- screens ---
  void add_screen(const std::string& name, ScreenFn fn);  // screens keep the order they are added in
  void goto_screen(const std::string& name);              // at the end of this frame
  void next_screen();
  void previous_screen();
  void restart_screen();
  const std::string& screen() const { return current_screen_; }
  const std::string& pending_screen() const { return pending_screen_; }
  std::vector<std::string> screen_names() const;
  // Starts the first screen, or the named one, now (before the first frame).
  void start(const std::string& name = "");
  // The art the screens a player may go to from `screen` show, by the name of a sprite or
  // font of each group of it: for the window to make ahead while `screen` is on, so that the
  // next screen's first frame paints none of it. A hint only: the rules never read it.
  void set_art_next(const std::string& screen, std::vector<std::string> names) {
    art_next_[screen] = std::move(names);
  }
  const std::vector<std::string>& art_next(const std::string& screen) const;
  // What those screens draw the same way frame after frame, for the window to prepare
  // while `screen` is on (the menu's grain, whose lights take long to make the first
  // time): `draw` draws it, every way it may lie, onto a canvas that shows nothing. It
  // looks up only art named in art_next, which is made by then. A hint only, as above.
  using DrawnNext = std::function<void(Canvas&)>;
  void set_drawn_next(const std::string& screen, DrawnNext draw) { drawn_next_[screen] = std::move(draw); }
  const DrawnNext* drawn_next(const std::string& screen) const;

 private:
  void adopt(std::unique_ptr<Instance> owned, int kind, double x, double y);

  // Kinds are numbered once for the whole process, on first use. Whether a kind is K or
  // derived from K depends on the two kinds alone: each game asks the language once per
  // pair and keeps the answer. The first query by K lists the instances of K; from then on
  // the game keeps that list as instances come and go, so a query walks only its own kind.
  static int new_kind_id();
  static std::size_t new_state_number();  // the types of shared state, numbered the same way
  template <class K>
  static int kind_id() {
    static const int id = new_kind_id();
    return id;
  }
  struct KindIndex {
    bool (*is)(const Instance*);        // the language's answer for one instance
    std::vector<std::int8_t> of_kind;   // by instance kind: 0 not asked yet, 1 belongs, -1 not
    std::vector<Instance*> members;     // in creation order; the dead stay until the frame's end
  };
  static bool belongs(KindIndex& index, const Instance* i);
  KindIndex& make_index(std::size_t query, bool (*is)(const Instance*)) const;
  template <class K>
  KindIndex& index_of() const {
    const auto q = static_cast<std::size_t>(kind_id<K>());
    if (q < indexes_.size() && indexes_[q]) return *indexes_[q];
    return make_index(q, [](const Instance* i) { return dynamic_cast<const K*>(i) != nullptr; });
  }
  // Every instance of K, or of a kind derived from K, in creation order, dead ones included.
  template <class K>
  const std::vector<Instance*>& members() const {
    if constexpr (std::is_same_v<K, Instance>) return instances_;
    else return index_of<K>().members;
  }
  // The instance as a K, or null if its kind is neither K nor derived from K.
  template <class K>
  K* as(Instance* i) const {
    if constexpr (std::is_same_v<K, Instance>) return i;
    else return belongs(index_of<K>(), i) ? static_cast<K*>(i) : nullptr;
  }
  static bool usable(const Instance* i) { return i->alive_ && i->active_; }
  void flush();
  void enter_screen(const std::string& name);
  void take_input();
  Instance* touch_target_at(double px, double py) const;
  int screen_index(const std::string& name) const;

  const Assets* assets_;
  Canvas* canvas_;
  Audio* audio_;
  InputSource* input_source_;
  Random rng_;
  Trace trace_;
  InputState raw_;     // as the input source gives it
  InputState input_;   // as the game sees it
  Handle touch_owner_ = noone;
  bool touch_latched_ = false;  // a touch held across a screen change, hidden until released
  std::function<int(Game&)> input_side_rule_;
  int input_side_ = 0;
  std::vector<std::function<void(Game&, InputState&)>> filters_;
  std::vector<std::function<void(Game&)>> overlays_;
  long frame_ = 0;
  bool finished_ = false;
  Handle next_id_ = 1;

  std::vector<Instance*> instances_;  // creation order; owned through owned_
  std::unordered_map<Handle, std::unique_ptr<Instance>> owned_;
  std::vector<std::pair<std::string, ScreenFn>> screens_;
  std::map<std::string, std::vector<std::string>, std::less<>> art_next_;
  std::map<std::string, DrawnNext, std::less<>> drawn_next_;
  std::string current_screen_, pending_screen_;
  bool screen_change_ = false;
  std::vector<std::shared_ptr<void>> states_;  // by the state type's number
  std::vector<Instance*> draw_order_;
  // The instances to draw with their depths, in creation order, this frame and the last:
  // while they stay the same, so does the order they are drawn in.
  struct Drawn {
    Instance* in;
    double depth;
    bool operator==(const Drawn& o) const { return in == o.in && depth == o.depth; }
  };
  std::vector<Drawn> drawn_, drawing_;
  mutable std::vector<std::unique_ptr<KindIndex>> indexes_;  // by query kind; null until asked
};

}  // namespace korv
