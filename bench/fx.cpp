// The particle engine in the busiest scene the game makes: a Mirv Missile volley of five
// smoke trails at their fullest, a burning fire with its flares, an acid bomb and a glow.
// One iteration is one frame: update, then draw (through the null backend, or the
// software renderer for the whole cost including the pixels).
#include <benchmark/benchmark.h>

#include <memory>

#include "fx/effects.h"
#include "fx/particles.h"
#include "platform/shared_assets.h"
#include "platform/software_target.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace {

using namespace korv;

struct Scene {
  NullBackend null;
  Canvas canvas{null};
  RecordingAudio audio{&platform::shared_assets()};
  ScriptedInput input;
  std::unique_ptr<Game> game;
  std::vector<Handle> smokes;
  Handle acid = noone, glow = noone;

  Scene() {
    game = std::make_unique<Game>(Backends{&platform::shared_assets(), &canvas, &audio, &input}, 1);
    fx::ParticleType smoke{.shape = fx::Shape::Smoke, .size = {0.5, 1, 0.01}, .color = fx::colors(c_black, c_gray),
                           .alpha = {0.1, 0.05, 0}, .speed = {0.4, 1}, .direction = {200, 200},
                           .orientation = {0, 1, 2, 1}, .life = {100, 300}};
    for (int i = 0; i < 5; ++i) {
      auto* s = game->create<fx::ParticleSystem>(0, 0);
      s->add_type(smoke);
      s->stream(fx::Emitter::line(100 + 120 * i, 200, 110 + 120 * i, 200, fx::Spread::Bell), 0, 6);
      smokes.push_back(s->id());
    }
    auto* a = game->create<fx::ParticleSystem>(0, 0);
    a->add_type(fx::ParticleType{.shape = fx::Shape::Soft, .size = {0.01, 0.3, 0.01},
                                 .color = {c_lime, c_green, c_teal}, .alpha = {0.8, 0.6, 0}, .speed = {1, 2, -0.1},
                                 .direction = {0, 360}, .additive = true, .life = {45, 60}});
    a->stream(fx::Emitter::ellipse(396, 296, 404, 304, fx::Spread::Bell), 0, 2);
    auto* g = game->create<fx::ParticleSystem>(0, 0);
    g->add_type(fx::ParticleType{.shape = fx::Shape::Soft, .size = {0.2, 0.4, -0.001}, .color = fx::colors(c_yellow),
                                 .alpha = {0, 0.2, 0.1}, .speed = {0.5, 1, 0.1}, .direction = {80, 100, 0, 2.5},
                                 .life = {20, 30}});
    g->stream(fx::Emitter::box(500, 300, 516, 316), 0, 5);
    // Warm up until the trails are at their fullest.
    for (int i = 0; i < 320; ++i) frame(canvas);
  }
  void frame(Canvas& c) {
    fx::effect(*game, fx::Effect::Flare, fx::Size::Medium, 300, 380, c_red);
    fx::effect(*game, fx::Effect::Flare, fx::Size::Medium, 300, 380, c_black);
    fx::effect(*game, fx::Effect::Flare, fx::Size::Medium, 300, 380, c_yellow);
    if (game->frame_count() % 60 == 0) fx::effect(*game, fx::Effect::Ring, fx::Size::Small, 300, 380, c_red);
    game->frame();
    (void)c;
    game->draw();
  }
};

void BM_BusiestSceneUpdateAndDraw(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.frame(s.canvas);
  int live = 0;
  s.game->each<fx::ParticleSystem>([&](fx::ParticleSystem& p) { live += p.count(); });
  state.counters["particles"] = live;
}
BENCHMARK(BM_BusiestSceneUpdateAndDraw)->Unit(benchmark::kMillisecond);

void BM_BusiestSceneOnTheSoftwareRenderer(benchmark::State& state) {
  Scene s;
  platform::SoftwareTarget target;
  s.canvas.set_backend(target.backend());
  for (auto _ : state) {
    s.frame(s.canvas);
    benchmark::DoNotOptimize(target.pixel(400, 240));
  }
}
BENCHMARK(BM_BusiestSceneOnTheSoftwareRenderer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
