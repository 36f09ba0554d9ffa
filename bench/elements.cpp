// The busiest element weapons per frame: a Fire Bomb II burning (a new additive flame each
// frame, some forty alive) and a Napalm strike at its full spread (fifty burning flames,
// each throwing up a spark a frame), with the whole battle around them; on the null
// canvas (the rules and the drawing calls) and on the software renderer.
#include <benchmark/benchmark.h>

#include <memory>

#include "arsenal/fire.h"
#include "arsenal/napalm.h"
#include "battle/globals.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "battle_field.h"
#include "platform/software_target.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"
#include "terrain/ground.h"

namespace {

using namespace korv;

// The computer's shot resolving: nobody fires while the weapon under test burns.
struct Field : bench::Field {
  Field() { globals(*game).turn = 1; }
};

// A Fire Bomb II held at its 100th burning frame, so it never burns out.
void burn_fire2(Field& f) {
  auto* b = f.game->create<fire2_bomb>(400, 100);
  b->gravity = 0.04;
  for (int i = 0; i < 400 && globals(*f.game).kontrol < 60; ++i) f.frame();
}
void keep_burning(Field& f) { globals(*f.game).kontrol = 100; }

// A napalm strike whose fronts have run out, its flames kept from dying.
void spread_napalm(Field& f) {
  f.game->create<FBSpread>(400, find_ground(*f.game, 400));
  f.game->create<FBSpread>(400, find_ground(*f.game, 400));
  for (int i = 0; i < 60; ++i) f.frame();
}
void keep_napalm(Field& f) {
  f.game->each<flames>([](flames& fl) { fl.life = 250; });
}

template <void (*Setup)(Field&), void (*Keep)(Field&)>
void BM_Scene(benchmark::State& state) {
  Field f;
  Setup(f);
  for (auto _ : state) {
    Keep(f);
    f.frame();
  }
  state.counters["instances"] = f.game->instance_count();
}

template <void (*Setup)(Field&), void (*Keep)(Field&)>
void BM_SceneOnTheSoftwareRenderer(benchmark::State& state) {
  Field f;
  platform::SoftwareTarget target;
  f.canvas.set_backend(target.backend());
  Setup(f);
  for (auto _ : state) {
    Keep(f);
    f.frame();
    benchmark::DoNotOptimize(target.pixel(400, 240));
  }
}

BENCHMARK(BM_Scene<burn_fire2, keep_burning>)->Name("BM_FireBomb2Burning")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scene<spread_napalm, keep_napalm>)->Name("BM_NapalmSpread")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOnTheSoftwareRenderer<burn_fire2, keep_burning>)
    ->Name("BM_FireBomb2BurningOnTheSoftwareRenderer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneOnTheSoftwareRenderer<spread_napalm, keep_napalm>)
    ->Name("BM_NapalmSpreadOnTheSoftwareRenderer")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
