// The battle's own cost per frame: a quiet battle (sky, hillside, both tanks, HUD, control
// bar), a frame in which a big crater digs and the hillside is repainted where it changed,
// and the hillside repaint itself, for a crater's columns and for the whole screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "battle/globals.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "battle_field.h"
#include "platform/software_target.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"
#include "terrain/display.h"
#include "terrain/ground.h"
#include "terrain/hillside_art.h"

namespace {

using namespace korv;

using bench::Field;

void BM_QuietBattleFrame(benchmark::State& state) {
  Field f;
  for (auto _ : state) f.frame();
}
BENCHMARK(BM_QuietBattleFrame)->Unit(benchmark::kMicrosecond);

void BM_QuietBattleOnTheSoftwareRenderer(benchmark::State& state) {
  Field f;
  platform::SoftwareTarget target;
  f.canvas.set_backend(target.backend());
  for (auto _ : state) {
    f.frame();
    benchmark::DoNotOptimize(target.pixel(400, 240));
  }
}
BENCHMARK(BM_QuietBattleOnTheSoftwareRenderer)->Unit(benchmark::kMillisecond);

// A size4 crater (radius 40, flex 9) digging for ever at the middle of the hill; the
// heights are put back before each frame (a hair apart on every other one, so the dug
// heights differ from the last painted ones) and every frame digs and repaints.
void BM_FrameWithADiggingCrater(benchmark::State& state) {
  Field f;
  ground* land = f.game->first<ground>();
  auto* marker = f.game->create<haritaa>(400, find_ground(*f.game, 400));
  marker->alarm[0] = -1;  // never released
  const auto heights = land->h;
  bool odd = false;
  for (auto _ : state) {
    land->h = heights;
    odd = !odd;
    if (odd)
      for (int i = 35; i <= 45; ++i) land->h[static_cast<std::size_t>(i)] += 0.01;
    f.frame();
  }
  state.counters["dug_px"] = land->h[40] - heights[40];
}
BENCHMARK(BM_FrameWithADiggingCrater)->Unit(benchmark::kMicrosecond);

std::array<double, 82> rolling_hill() {
  std::array<double, 82> h{};
  for (int i = 0; i < 82; ++i) h[static_cast<std::size_t>(i)] = 300 + 60 * std::sin(i * 0.2);
  return h;
}

void BM_HillsideRepaintCraterColumns(benchmark::State& state) {
  Image layer;
  const auto h = rolling_hill();
  paint_hillside(layer, h, make_color_rgb(0, 100, 0));
  for (auto _ : state) {
    paint_hillside(layer, h, make_color_rgb(0, 100, 0), 350, 450);
    benchmark::DoNotOptimize(layer.px.data());
  }
}
BENCHMARK(BM_HillsideRepaintCraterColumns)->Unit(benchmark::kMicrosecond);

void BM_HillsideRepaintWhole(benchmark::State& state) {
  Image layer;
  const auto h = rolling_hill();
  for (auto _ : state) {
    paint_hillside(layer, h, make_color_rgb(0, 100, 0));
    benchmark::DoNotOptimize(layer.px.data());
  }
}
BENCHMARK(BM_HillsideRepaintWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
