// The browser's frame loop. A page may not block, so the loop is the browser's animation
// frame: each callback runs the fixed 60 Hz steps that are due, each drawn, the last where
// the page shows it.
// `emscripten_set_main_loop_arg` with its "simulate an infinite loop" flag never returns,
// which keeps the game, canvas and input of the caller alive on its stack.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>

#include "platform/art_release.h"
#include "platform/frame_stats.h"
#include "platform/main_loop.h"
#include "platform/sdl_input.h"
#include "runtime/canvas.h"

namespace korv::platform {

namespace {

constexpr double kTickMs = 1000.0 / 60.0;
// A display at 60 Hz calls back every 16.7 ms give or take a little; a step that is due
// within this much counts as due, so jitter does not alternate zero and two steps.
constexpr double kSlackMs = 2.0;
// After a stall (a hidden tab) the game does not race to catch up.
constexpr int kMaxCatchUpSteps = 4;

// Catching up (a kept match), a callback runs frames for this long, then shows the last.
constexpr double kCatchUpMs = 12;

struct WebLoop {
  Game* game;
  Canvas* canvas;
  const LoopConfig* cfg;
  double next = 0;
  long done = 0;
  ArtRelease art;
  FrameStats stats;
  NullBackend unseen;
};

void leave() {
  emscripten_cancel_main_loop();
  // A page cannot close itself: leaving the game starts it afresh.
  EM_ASM(location.reload());
}

// The game ended: the next one, when the director has one, or the page starts afresh.
// False when the loop has left.
bool go_on(WebLoop& s) {
  Director* d = s.cfg->director;
  if (d && d->next() && !d->game().finished()) {
    s.game = &d->game();
    s.art = ArtRelease(*s.game);
    return true;
  }
  leave();
  return false;
}

// Frames caught up draw where no one sees them: draw handlers take part in the rules.
void draw_unseen(WebLoop& s) {
  Canvas& c = s.game->canvas();
  RenderBackend& page = c.backend();
  c.set_backend(s.unseen);
  s.game->draw();
  c.set_backend(page);
}

// A kept match catching up: frames for a while, every one drawn, the last of them seen.
void catch_up(WebLoop& s, double now) {
  s.art.hold(true);
  s.art.before_frame();
  while (s.done < s.cfg->fast_until && emscripten_get_now() < now + kCatchUpMs) {
    s.game->frame();
    ++s.done;
    if (s.game->finished() || (s.cfg->frames >= 0 && s.done >= s.cfg->frames)) return leave();
    if (s.done < s.cfg->fast_until && emscripten_get_now() < now + kCatchUpMs) draw_unseen(s);
    else s.game->draw();
  }
  s.art.hold(s.done < s.cfg->fast_until);
  s.art.after_draw();
  s.next = emscripten_get_now();
}

void step(void* arg) {
  auto& s = *static_cast<WebLoop*>(arg);
  const double now = emscripten_get_now();
  if (s.done < s.cfg->fast_until) return catch_up(s, now);
  if (s.next == 0) s.next = now;
  if (s.game->finished() && !go_on(s)) return;
  int due = 0;
  while (now + kSlackMs >= s.next + due * kTickMs && due < kMaxCatchUpSteps) ++due;
  if (Director* d = s.cfg->director; d && due > 0) {
    const int ran = d->tick(due);
    if (ran >= 0) {
      s.done += ran;
      s.next += due * kTickMs;
      if (now > s.next + kTickMs) s.next = now;
      if (s.cfg->frames >= 0 && s.done >= s.cfg->frames) return leave();
      s.art.make_ahead(s.next - emscripten_get_now());
      return;
    }
  }
  for (int i = 0; i < due; ++i) {
    s.art.before_frame();
    s.stats.update_started();
    s.game->frame();
    s.stats.update_done();
    ++s.done;
    s.next += kTickMs;
    if (s.cfg->frames >= 0 && s.done >= s.cfg->frames) return leave();
    if (s.game->finished()) {
      go_on(s);
      return;
    }
    // Every frame is drawn, as on the desktop and headless: draw handlers take part in the
    // rules, so a page that catches up must play the same match. Frames caught up draw
    // where no one sees them; the page shows the last.
    s.stats.draw_started();
    const bool seen = i + 1 == due;
    if (!seen) draw_unseen(s);
    else s.game->draw();
    s.stats.draw_done(seen);
    s.art.after_draw();
  }
  if (now > s.next + kTickMs) s.next = now;
  s.stats.tick();
  // Time to spare before the next frame goes to the art left for later.
  s.art.make_ahead(s.next - emscripten_get_now());
}

}  // namespace

void run_window(Game& first, Canvas& canvas, const SdlInput&, const LoopConfig& cfg) {
  Game& game = cfg.director ? cfg.director->game() : first;
  static WebLoop loop{&game, &canvas, &cfg, 0, 0, ArtRelease(game), FrameStats(cfg.stats), {}};
  emscripten_set_main_loop_arg(step, &loop, 0, 1);  // never returns
}

}  // namespace korv::platform

// Debian's browser C library leaves out htons and ntohs, yet its socket emulation, linked in
// by SDL, names them. They live here, in a file the game always links. The browser is
// little-endian: both swap the two bytes.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint16_t htons(std::uint16_t v) { return __builtin_bswap16(v); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint16_t ntohs(std::uint16_t v) { return __builtin_bswap16(v); }
#endif
