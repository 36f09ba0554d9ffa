/*
 * Runs one game frame by frame: input is settled first, then alarms, steps, motion and animation
 * each go through the instances before the next phase begins, and flush() frees the dead and
 * enters a pending screen. Instances are reached through raw pointers in several lists, while
 * owned_ alone holds their lifetime, so one marked dead keeps its memory until flush(). Kind
 * indexes are built on the first query and kept current by adopt() and flush(). draw() is a
 * separate pass that sorts again only when the visible instances or their depths change.
 */
#include "runtime/game.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "runtime/assets.h"
#include "runtime/math.h"

namespace korv {

Game::Game(const Backends& b, std::uint64_t seed)
    : assets_(b.assets), canvas_(b.canvas), audio_(b.audio), input_source_(b.input), rng_(seed) {}

Game::~Game() {
  // Instances may look at the game while they go; free them before anything else.
  indexes_.clear();
  // The raw lists go before owned_, so a query made from an instance's destructor finds empty
  // lists, not freed pointers.
  instances_.clear();
  owned_.clear();
}

int Game::new_kind_id() {
  static std::atomic<int> next{0};
  return next++;
}
// Counted apart from the kinds, so states_, which is indexed by this number, has no gaps for
// instance kinds.
std::size_t Game::new_state_number() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// The kind must be set before belongs() reads it. Only indexes already built are extended; a later
// one picks the instance up from instances_. create() calls on_create() after this, so the
// instance can already be found by then.
void Game::adopt(std::unique_ptr<Instance> owned, int kind, double x, double y) {
  Instance* p = owned.get();
  p->game_ = this;
  p->kind_ = kind;
  p->id_ = next_id_++;
  p->x = p->xstart = p->xprevious = x;
  p->y = p->ystart = p->yprevious = y;
  instances_.push_back(p);
  owned_.emplace(p->id_, std::move(owned));
  for (auto& index : indexes_)
    if (index && belongs(*index, p)) index->members.push_back(p);
}

// Runs the dynamic_cast behind index.is once per instance kind and caches the answer as 1 or -1;
// of_kind grows with zeros, meaning not asked yet.
bool Game::belongs(KindIndex& index, const Instance* i) {
  const auto k = static_cast<std::size_t>(i->kind_);
  if (k >= index.of_kind.size()) index.of_kind.resize(k + 1, 0);
  if (index.of_kind[k] == 0) index.of_kind[k] = index.is(i) ? 1 : -1;
  return index.of_kind[k] > 0;
}

// Dead instances still in instances_ are listed too, as members() promises; callers filter with
// usable(). Each index sits behind a unique_ptr, so references to it survive a resize of indexes_.
Game::KindIndex& Game::make_index(std::size_t query, bool (*is)(const Instance*)) const {
  if (query >= indexes_.size()) indexes_.resize(query + 1);
  indexes_[query] = std::make_unique<KindIndex>(KindIndex{is, {}, {}});
  KindIndex& index = *indexes_[query];
  for (Instance* i : instances_)
    if (belongs(index, i)) index.members.push_back(i);
  return index;
}

// A dead or deactivated instance gives null even while owned_ still holds it.
Instance* Game::find(Handle h) const {
  if (h == noone) return nullptr;
  auto it = owned_.find(h);
  return it != owned_.end() && usable(it->second.get()) ? it->second.get() : nullptr;
}

int Game::instance_count() const {
  return static_cast<int>(std::count_if(instances_.begin(), instances_.end(), [](Instance* i) { return i->alive_; }));
}

void Game::take_input() {
  if (input_source_) input_source_->poll(raw_, frame_);
  input_ = raw_;
  if (touch_latched_) {
    // The frame of the release is hidden as well, and the latch drops in that same frame, so the
    // next press is heard.
    if (raw_.held || raw_.released) input_.pressed = input_.held = input_.released = false;
    if (!raw_.held) touch_latched_ = false;
  }
  // The helpers outside the instances have their say (a pad's press becomes a tap).
  for (auto& filter : filters_) filter(*this, input_);
  // Decided after the filters, so a press that a filter makes gets an owner too.
  if (input_.pressed) {
    const Instance* owner = touch_target_at(input_.x, input_.y);
    touch_owner_ = owner ? owner->id_ : noone;
  } else if (!input_.held && !input_.released) {
    touch_owner_ = noone;
  }
}

Instance* Game::touch_target_at(double px, double py) const {
  // The one drawn last: the lowest depth, and of equal depths the one made last.
  Instance* top = nullptr;
  for (Instance* in : instances_)
    if (usable(in) && in->visible && in->touch_target && in->point_in(px, py) && (!top || in->depth <= top->depth))
      top = in;
  return top;
}

void Game::frame() {
  if (input_side_rule_) {
    const int side = input_side_rule_(*this);
    if (side != input_side_) {
      input_side_ = side;
      // raw_ still holds the last frame's input here, because polling comes later in take_input().
      touch_latched_ = raw_.held;
      touch_owner_ = noone;
    }
  }
  take_input();
  if (!input_.typed.empty()) keyboard_string += input_.typed;
  // Backspaces follow the typed text, so they can remove characters typed in the same frame.
  for (int i = 0; i < input_.backspaces; ++i) pop_utf8(keyboard_string);

  // Only the instances that existed when the frame began are updated in it.
  const std::size_t n = instances_.size();
  // Handlers may create instances and make the vector reallocate, so the loops go by index.
  // Nothing is erased before flush(), which keeps the first n entries in place.
  for (std::size_t j = 0; j < n; ++j) {
    Instance* in = instances_[j];
    for (int a = 0; a < static_cast<int>(in->alarm.size()) && usable(in); ++a) {
      // An alarm set to 1 fires in the next pass; 0 or less is idle. It is put to -1 before the
      // handler runs, so the handler can set it again.
      if (in->alarm[a] > 0 && --in->alarm[a] == 0) {
        in->alarm[a] = -1;
        in->on_alarm(a);
      }
    }
  }
  for (std::size_t j = 0; j < n; ++j)
    if (usable(instances_[j])) instances_[j]->on_step();
  for (std::size_t j = 0; j < n; ++j) {
    Instance* in = instances_[j];
    if (!usable(in)) continue;
    // Taken after on_step(), so the previous position is the one before this frame's motion, not
    // before moves made in the step.
    in->xprevious = in->x;
    in->yprevious = in->y;
    if (in->friction != 0 && in->speed_ != 0) {
      double s = in->speed_;
      double f = std::fabs(in->friction);
      // Friction stops at zero and never reverses: speed 3 with friction 5 gives 0, and so does
      // -3.
      s = s > 0 ? std::max(0.0, s - f) : std::min(0.0, s + f);
      in->speed_ = s;
      in->recompute_cartesian();
    }
    if (in->gravity != 0) {
      double gx, gy;
      lengthdir(in->gravity, in->gravity_direction, gx, gy);
      in->hspeed_ += gx;
      in->vspeed_ += gy;
      // Gravity leaves the velocity as a plain vector: speed >= 0 along its direction of travel.
      in->recompute_polar();
    }
    in->x += in->hspeed_;
    in->y += in->vspeed_;
  }
  for (std::size_t j = 0; j < n; ++j) {
    Instance* in = instances_[j];
    if (!usable(in) || !in->sprite) continue;
    in->image_index += in->image_speed;
    int frames = in->sprite->frames;
    if (in->image_speed > 0 && in->image_index >= frames) {
      // Takes off whole cycles and keeps the fraction: with 4 frames, 9.5 becomes 1.5. The end is
      // reported once, however many cycles were passed.
      in->image_index -= frames * std::floor(in->image_index / frames);
      in->on_animation_end();
    } else if (in->image_speed < 0 && in->image_index < 0) {
      // Backwards, with 4 frames, -0.5 becomes 3.5. A tiny negative index can round up to exactly
      // 4, which the next line turns into 0.
      in->image_index += frames * std::ceil(-in->image_index / frames);
      if (in->image_index >= frames) in->image_index = 0;
      in->on_animation_end();
    }
  }
  flush();
  if (audio_) audio_->advance_frame();
  ++frame_;
}

void Game::flush() {
  if (screen_change_) {
    screen_change_ = false;
    for (Instance* in : instances_)
      if (!in->persistent) in->alive_ = false;  // leaving the screen: no on_destroy
  }
  auto dead = [](Instance* i) { return !i->alive_; };
  const std::size_t before = instances_.size();
  // remove_if keeps the order of the survivors, so the list stays in creation order.
  instances_.erase(std::remove_if(instances_.begin(), instances_.end(), dead), instances_.end());
  if (instances_.size() != before) {  // else nothing died, and every list stands as it is
    for (auto& index : indexes_)
      if (index) index->members.erase(std::remove_if(index->members.begin(), index->members.end(), dead),
                                      index->members.end());
    // Freed last, because the list clean-ups above still read alive_ through their pointers.
    for (auto it = owned_.begin(); it != owned_.end();) {
      it = it->second->alive_ ? std::next(it) : owned_.erase(it);
    }
  }
  if (!pending_screen_.empty()) {
    // Taken out and cleared before entering, so a goto_screen() made while the new screen is being
    // set up stays pending for the next flush.
    std::string name = std::move(pending_screen_);
    pending_screen_.clear();
    touch_latched_ = raw_.held;
    touch_owner_ = noone;
    enter_screen(name);
  }
}

void Game::draw() {
  drawing_.clear();
  for (Instance* in : instances_)
    if (usable(in) && in->visible) drawing_.push_back({in, in->depth});
  // The sorted order follows from these alone: a frame like the last keeps its order.
  if (drawing_ != drawn_) {
    drawn_.swap(drawing_);
    draw_order_.clear();
    for (const Drawn& d : drawn_) draw_order_.push_back(d.in);
    // The sort is stable, so of equal depths the one made last is drawn last, on top;
    // touch_target_at() picks by the same rule.
    std::stable_sort(draw_order_.begin(), draw_order_.end(),
                     [](const Instance* a, const Instance* b) { return a->depth > b->depth; });
  }
  canvas_->begin_frame();
  // Asked again because an earlier on_draw() may have killed or deactivated this one.
  for (Instance* in : draw_order_)
    if (usable(in)) in->on_draw();
  for (auto& overlay : overlays_) overlay(*this);
  canvas_->end_frame();
}

// A null keep suspends every instance.
void Game::deactivate_all_except(const Instance* keep) {
  for (Instance* in : instances_)
    if (in != keep) in->active_ = false;
}
void Game::activate_all() {
  for (Instance* in : instances_) in->active_ = true;
}

void Game::add_screen(const std::string& name, ScreenFn fn) { screens_.emplace_back(name, std::move(fn)); }

const std::vector<std::string>& Game::art_next(const std::string& screen) const {
  // A shared empty list, so that an unknown screen can still be answered by reference.
  static const std::vector<std::string> none;
  auto it = art_next_.find(screen);
  return it == art_next_.end() ? none : it->second;
}

const Game::DrawnNext* Game::drawn_next(const std::string& screen) const {
  auto it = drawn_next_.find(screen);
  return it == drawn_next_.end() ? nullptr : &it->second;
}

int Game::screen_index(const std::string& name) const {
  for (std::size_t i = 0; i < screens_.size(); ++i)
    if (screens_[i].first == name) return static_cast<int>(i);
  return -1;
}

// An unknown name is ignored. Of several calls in one frame the last wins, since nothing changes
// until flush().
void Game::goto_screen(const std::string& name) {
  if (screen_index(name) < 0) return;
  pending_screen_ = name;
  screen_change_ = true;
}
void Game::next_screen() {
  int i = screen_index(current_screen_);
  if (i >= 0 && i + 1 < static_cast<int>(screens_.size())) goto_screen(screens_[i + 1].first);
}
void Game::previous_screen() {
  int i = screen_index(current_screen_);
  if (i > 0) goto_screen(screens_[i - 1].first);
}
void Game::restart_screen() { goto_screen(current_screen_); }

std::vector<std::string> Game::screen_names() const {
  std::vector<std::string> v;
  for (auto& s : screens_) v.push_back(s.first);
  return v;
}

void Game::start(const std::string& name) {
  if (screens_.empty()) return;
  // An empty or unknown name falls back to the screen added first.
  std::string first = name.empty() || screen_index(name) < 0 ? screens_.front().first : name;
  enter_screen(first);
}

void Game::enter_screen(const std::string& name) {
  int i = screen_index(name);
  if (i < 0) return;
  current_screen_ = name;
  trace_.event(frame_, "screen", {{"name", name}});
  // Instances the screen's own creation handlers make are part of the screen.
  ScreenFn fn = screens_[static_cast<std::size_t>(i)].second;
  // This calls a copy, so a screen function that adds screens, and so may reallocate screens_, is
  // not destroyed while it runs.
  fn(*this);
  // Collected first, since on_screen_start() may create instances and invalidate a walk over
  // instances_. Persistent instances made by the screen function are included, deactivated ones
  // too; alive_ is tested again because one handler may kill another on the list.
  std::vector<Instance*> keep;
  for (Instance* in : instances_)
    if (in->alive_ && in->persistent) keep.push_back(in);
  for (Instance* in : keep)
    if (in->alive_) in->on_screen_start();
}

}  // namespace korv
