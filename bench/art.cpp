// Painting the game's art and synthesizing its sounds. Start-up makes none of it
// (BM_BuildAll: art::build_all, which only leaves everything to first use); BM_FirstScreen
// is that plus the art the first screen (the title) shows, the start-up's whole share.
// The rest is made when first asked for or ahead of need between frames: BM_Step/N times
// the N-th kind made whole (every font, every sound, then the battle's sprites step by
// step), the steps before it done untimed (later steps read what earlier ones made);
// BM_Sound/N one sound alone, BM_Font/N one font alone (what one thing made ahead costs a
// frame); BM_Group/N the N-th group left to first use (the store reads the fonts and the
// weapon icons).
// Read the CPU column: on a loaded machine the wall clock says little.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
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

// Start-up and the title's first frame's art: its dusk backdrop and its letters.
void BM_FirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    Assets a;
    art::build_all(a, platform::rasterize_font);
    benchmark::DoNotOptimize(a.sprite("spr_title_back"));
    benchmark::DoNotOptimize(a.font("fnt_title"));
  }
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_Sound(benchmark::State& state) {
  const art::SoundMaker& s = art::sound_makers()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(s.name);
  for (auto _ : state) benchmark::DoNotOptimize(s.make());
}
BENCHMARK(BM_Sound)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (std::size_t i = 0; i < art::sound_makers().size(); ++i) b->Arg(static_cast<std::int64_t>(i));
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// One font alone, as made ahead: each is its own group left to first use.
void BM_Font(benchmark::State& state) {
  Assets names;
  art::build_all(names, platform::rasterize_font);
  std::vector<std::string> fonts;
  for (const char* f : {"create", "fntSmall", "fnt_2", "fnt_store", "fnt_font1", "fnt_menu", "fntBold",
                               "fntNormal", "font1", "fnt_damage", "fnt_code"})
    fonts.push_back(f);
  const std::string& name = fonts[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    state.PauseTiming();
    Assets a;
    art::build_all(a, platform::rasterize_font);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a.font(name));
  }
}
BENCHMARK(BM_Font)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(4);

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
