// Painting the game's art and synthesizing its sounds, the work done once at start-up
// before the first frame. One iteration of BM_BuildAll is the whole of art::build_all;
// BM_Step/N times the N-th step alone, the steps before it done untimed (later steps read
// what earlier ones made); BM_Group/N times the N-th group left to first use (the store
// reads the fonts and the weapon icons).
// Read the CPU column: on a loaded machine the wall clock says little.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "art/art.h"
#include "platform/font_raster.h"

namespace {

using namespace korv;

struct Step {
  const char* name;
  std::function<void(Assets&)> run;
};

const std::vector<Step>& steps() {
  static const std::vector<Step> s = {
      {"build_fonts", [](Assets& a) { art::build_fonts(a, platform::rasterize_font); }},
      {"synth_sounds", art::synth_sounds},
      {"paint_common", art::paint_common_sprites},
      {"paint_battle", art::paint_battle_sprites},
      {"paint_terrain", art::paint_terrain_sprites},
      {"paint_controls", art::paint_controls_sprites},
      {"paint_arsenal", art::paint_arsenal_sprites},
      {"paint_pause", art::paint_pause_sprites},
  };
  return s;
}

void BM_BuildAll(benchmark::State& state) {
  for (auto _ : state) {
    Assets a;
    art::build_all(a, platform::rasterize_font);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_BuildAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Step(benchmark::State& state) {
  const auto& all = steps();
  std::size_t n = static_cast<std::size_t>(state.range(0));
  state.SetLabel(all[n].name);
  for (auto _ : state) {
    state.PauseTiming();
    Assets a;
    for (std::size_t i = 0; i < n; ++i) all[i].run(a);
    state.ResumeTiming();
    all[n].run(a);
    benchmark::DoNotOptimize(a);
  }
}
// A fixed count: each iteration also does the steps before it, untimed, and for a short step
// the library would otherwise run hundreds of iterations of them.
BENCHMARK(BM_Step)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(8);

// A group left to first use, painted alone after the start-up art (the pause a screen's first
// frame takes for it).
void BM_Group(benchmark::State& state) {
  const art::ArtGroup& g = art::groups_on_first_use()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(g.name);
  for (auto _ : state) {
    state.PauseTiming();
    Assets a;
    art::build_fonts(a, platform::rasterize_font);
    art::paint_start_sprites(a);
    state.ResumeTiming();
    g.paint(a);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_Group)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (std::size_t i = 0; i < art::groups_on_first_use().size(); ++i) b->Arg(static_cast<std::int64_t>(i));
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
