// Simulation throughput: frames per second of autoplay battles on the null canvas, as
// --simulate plays them (update and the drawing pass, no pixels). One iteration is one
// frame; a battle that ends starts again on the next seed.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/autoplay.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace {

using namespace korv;

struct Battle {
  NullBackend null;
  Canvas canvas{null};
  RecordingAudio audio{&platform::shared_assets()};
  NoInput device;
  std::unique_ptr<app::AutoplayInput> autoplay;
  std::unique_ptr<Game> game;
  std::uint64_t seed = 1;

  Battle() { start(); }
  void start() {
    game.reset();
    autoplay = std::make_unique<app::AutoplayInput>(device, seed, app::AutoplayMatch{3, 1, 1, false});
    game = std::make_unique<Game>(Backends{&platform::shared_assets(), &canvas, &audio, autoplay.get()}, seed);
    autoplay->attach(*game);
    install_screens(*game);
    game->start("room_game");
    ++seed;
  }
  void frame() {
    game->frame();
    game->draw();
    if (game->screen() != "room_game" || game->finished()) start();  // a typical battle, again and again
  }
};

void BM_AutoplayBattleFrame(benchmark::State& state) {
  Battle b;
  for (auto _ : state) b.frame();
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayBattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
