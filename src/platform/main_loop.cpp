#include "platform/main_loop.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/art_release.h"
#include "platform/frame_stats.h"
#include "platform/sdl_input.h"
#include "platform/software_target.h"

namespace korv::platform {

#ifndef __EMSCRIPTEN__
namespace {

// A machine too slow for 60 Hz catches up this many steps at most, then lets the rest go
// rather than falling ever further behind.
constexpr int kMaxCatchUpSteps = 4;

}  // namespace
#endif

bool save_screenshot(Game& game, Canvas& canvas, OutputFile& file) {
  SoftwareTarget target;
  if (!target.ok()) return false;
  RenderBackend& previous = canvas.backend();
  canvas.set_backend(target.backend());
  game.draw();
  canvas.set_backend(previous);
  std::string png;
  return target.png(png) && file.write(png) && file.close();
}

void run_headless(Game& first, const LoopConfig& cfg) {
  Director* director = cfg.director;
  Game* game = director ? &director->game() : &first;
  ArtRelease art(*game);
  for (long done = 0; (cfg.frames < 0 || done < cfg.frames) && !(cfg.stop && cfg.stop());) {
    if (game->finished()) {
      if (!director || !director->next()) break;
      game = &director->game();
      art = ArtRelease(*game);
      continue;
    }
    if (director) {
      const int ran = director->tick(1);
      if (ran >= 0) {
        done += ran;
        // A match waiting for the other device's frames: a moment, then ask again.
        if (ran == 0) SDL_Delay(1);
        continue;
      }
    }
    art.before_frame();
    game->frame();
    ++done;
    // The last frame is drawn once, for the screenshot.
    if (!(cfg.screenshot && done == cfg.frames)) game->draw();
    art.after_draw();
  }
}

#ifndef __EMSCRIPTEN__  // the browser's loop is in main_loop_web.cpp
void run_window(Game& first, Canvas& canvas, const SdlInput& input, const LoopConfig& cfg) {
  Director* director = cfg.director;
  Game* game = director ? &director->game() : &first;
  const bool shot = cfg.screenshot;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double tick = freq / 60.0;
  double next = static_cast<double>(SDL_GetPerformanceCounter());
  long done = 0;
  NullBackend unseen;
  ArtRelease art(*game);
  auto stopping = [&] {
    return game->finished() || input.quit_requested() || (cfg.frames >= 0 && done >= cfg.frames) ||
           (cfg.stop && cfg.stop());
  };
  // Between frames, a game that has ended gives way to the next one, if the director has one.
  auto over = [&] {
    if (input.quit_requested() || (cfg.frames >= 0 && done >= cfg.frames) || (cfg.stop && cfg.stop())) return true;
    if (!game->finished()) return false;
    if (!director || !director->next()) return true;
    game = &director->game();
    art = ArtRelease(*game);
    return game->finished();
  };
  FrameStats stats(cfg.stats);
  // Catching up: frame after frame, the window shown four times a second (a frame seen
  // after unseen ones is drawn whole, which costs as much as a hundred unseen frames).
  art.hold(done < cfg.fast_until);
  for (double shown = 0; done < cfg.fast_until && !over();) {
    art.before_frame();
    game->frame();
    ++done;
    if (static_cast<double>(SDL_GetPerformanceCounter()) - shown >= freq / 4 || done == cfg.fast_until) {
      game->draw();
      shown = static_cast<double>(SDL_GetPerformanceCounter());
    } else {
      RenderBackend& window = canvas.backend();
      canvas.set_backend(unseen);
      game->draw();
      canvas.set_backend(window);
    }
    art.after_draw();
    next = static_cast<double>(SDL_GetPerformanceCounter());
  }
  art.hold(false);
  while (!over()) {
    double now = static_cast<double>(SDL_GetPerformanceCounter());
    int due = 0;
    while (now >= next + due * tick && due < kMaxCatchUpSteps) ++due;
    const int ran = director && due > 0 ? director->tick(due) : -1;
    if (ran >= 0) {
      done += ran;
      next += due * tick;
    }
    for (int i = 0; ran < 0 && i < due && !over(); ++i) {
      art.before_frame();
      stats.update_started();
      game->frame();
      stats.update_done();
      ++done;
      next += tick;
      // Every frame is drawn, as headless: draw handlers take part in the rules. Frames
      // caught up on draw where no one sees them; the window shows the last, and only
      // when it differs from the one already there. The last frame of a screenshot run
      // is drawn once, for the screenshot.
      if (shot && cfg.frames >= 0 && done >= cfg.frames) break;
      stats.draw_started();
      const bool seen = !(i + 1 < due && !stopping());
      // The game's own canvas: another game than the first may draw through another.
      Canvas& c = game->canvas();
      if (!seen) {
        RenderBackend& window = c.backend();
        c.set_backend(unseen);
        game->draw();
        c.set_backend(window);
      } else {
        game->draw();
      }
      stats.draw_done(seen);
      art.after_draw();
    }
    stats.tick();
    if (now >= next) next = now;
    // Time to spare before the next frame goes to the art left for later, else to sleep.
    if (due == 0 && !art.make_ahead((next - now) * 1000.0 / freq))
      SDL_Delay(static_cast<Uint32>(std::ceil((next - now) * 1000.0 / freq)));
  }
}
#endif

}  // namespace korv::platform
