#include "platform/art_release.h"

#include <vector>

#ifndef __EMSCRIPTEN__
#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "art/heap.h"

namespace korv::platform {

#ifndef __EMSCRIPTEN__
// Paints on a thread of its own, making art as a screen's lookup would: the names it was last
// handed first, then whatever else stays once made. The assets make each thing whole under
// their lock, so a frame that wants a thing the painter is making waits for it rather than
// making it twice, and what reaches a game is the same whichever thread made it.
class ArtRelease::Painter {
 public:
  explicit Painter(const Assets& assets) : assets_(assets), thread_([this] { run(); }) {}
  ~Painter() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // The art wanted next, in place of what was wanted before and is not made yet: the
  // `asked`-th hand-off.
  void next(const std::vector<std::string>& names, std::uint64_t asked) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      queue_ = names;
      asked_ = asked;
      if (queue_.empty()) made_ = asked;
    }
    wake_.notify_one();
  }
  // The art of the `asked`-th hand-off is made (or a later one's).
  bool made(std::uint64_t asked) const { return made_.load() >= asked; }

 private:
  void run() {
    bool more = true;  // things that stay once made are left
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return stop_ || !queue_.empty() || more; });
      if (stop_) break;
      if (!queue_.empty()) {
        const std::string name = std::move(queue_.front());
        queue_.erase(queue_.begin());
        hold.unlock();
        assets_.make_named(name);
        hold.lock();
        if (queue_.empty()) made_ = asked_;
      } else {
        hold.unlock();
        more = assets_.make_ahead();
        hold.lock();
      }
    }
    // The fonts' rasterizer keeps SDL's per-thread state on this thread, which SDL does not
    // know of: let go of it here.
    SDL_TLSCleanup();
  }

  const Assets& assets_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::string> queue_;
  std::uint64_t asked_ = 0;
  std::atomic<std::uint64_t> made_{0};
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};
#else
class ArtRelease::Painter {};
#endif

ArtRelease::ArtRelease() = default;
ArtRelease::ArtRelease(Game& game) : game_(&game), screen_(game.screen()) {}
ArtRelease::~ArtRelease() = default;
ArtRelease::ArtRelease(ArtRelease&&) noexcept = default;
ArtRelease& ArtRelease::operator=(ArtRelease&&) noexcept = default;

void ArtRelease::after_draw() {
  shown_ = true;
  if (!game_) return;
  if (let_go_since_) let_go();
  if (game_->screen() == screen_) return;
  screen_ = game_->screen();
  const std::vector<std::string>& next = game_->art_next(screen_);
  if (painter_)
    for (const std::string& name : next) game_->assets().keep_made(name);
  if (!held_) {
    // The new screen was made and drawn within this frame's period: what it looked up
    // stays, and so does the art made ahead for the screens after it.
    let_go_since_ = period_;
    let_go();
  }
  // What the last screen handed the window to make ahead stops here, unfinished or not: its
  // sheets are read between frames only while the painter is known not to paint them (the
  // new screen's hand-off comes once the painter has made its art).
  game_->canvas().backend().begin_ahead();
  drawn_next_handed_ = false;
#ifndef __EMSCRIPTEN__
  if (painter_) painter_->next(next, ++painter_asked_);
#endif
}

void ArtRelease::hand_drawn_next() {
  drawn_next_handed_ = true;
  RenderBackend& backend = game_->canvas().backend();
  backend.begin_ahead();
  const Game::DrawnNext* draw = game_->drawn_next(screen_);
  if (!draw) return;
  hand_ahead(backend, *draw);
}

void hand_ahead(RenderBackend& backend, const Game::DrawnNext& draw) {
  // A canvas of its own, whose triangles go to the backend as ahead(): the game's canvas
  // and its state are left as they are.
  class Ahead final : public RenderBackend {
   public:
    explicit Ahead(RenderBackend& to) : to_(to) {}
    void clear(Color) override {}
    void triangles(const Vertex* v, int count, const Image* texture, Blend blend) override {
      to_.ahead(v, count, texture, blend);
    }

   private:
    RenderBackend& to_;
  } ahead(backend);
  Canvas canvas(ahead);
  canvas.begin_frame();
  draw(canvas);
  canvas.end_frame();
}

void ArtRelease::let_go() {
  // While the painter paints, the assets are held: this frame does not wait for it, a later
  // one lets go.
  if (!game_->assets().let_go_of_art_unused_since(let_go_since_, !painter_)) return;
  let_go_since_ = 0;
  art::return_freed_memory();
}

void make_art_next(const Game& game) {
  for (const std::string& name : game.art_next(game.screen())) game.assets().make_named(name);
}

bool ArtRelease::make_ahead([[maybe_unused]] double ms_free) {
  if (!game_ || !shown_) return false;
#ifndef __EMSCRIPTEN__
  if (!painter_) {
    painter_ = std::make_unique<Painter>(game_->assets());
    painter_->next(game_->art_next(screen_), ++painter_asked_);
  }
  // What the next screens draw is looked at once their art is made: its lookups then
  // paint nothing here.
  if (!drawn_next_handed_ && painter_->made(painter_asked_)) hand_drawn_next();
  return ms_free >= kAheadAtLeastMs && game_->canvas().backend().work_ahead(kPartMs);
#else
  if (ahead_done_) return false;
  if (ms_free < kAheadMs) return false;
  ahead_done_ = !game_->assets().make_ahead();
  return !ahead_done_;
#endif
}

}  // namespace korv::platform
