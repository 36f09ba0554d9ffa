// The game's portable maths beside the C library's, call for call, on the arguments the
// rules give them: angles in degrees as motion and aim use them, radians as particles and
// the computer's lob use them, speeds and screen distances.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "runtime/math.h"
#include "runtime/portable_math.h"

namespace {

using namespace korv;

// 4096 arguments in [lo, hi), spread evenly in a shuffled order.
std::vector<double> args(double lo, double hi) {
  std::vector<double> a(4096);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = lo + (hi - lo) * static_cast<double>((i * 2654435761u) % 4096) / 4096;
  return a;
}

template <class F>
void run(benchmark::State& state, const std::vector<double>& a, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}

// Directions come wrapped into [0, 360) (an aim may look a little below 0).
const std::vector<double> kDegrees = args(-90, 360), kRadians = args(-40, 40), kSpeeds = args(-12, 12);

void BM_DegreesSinCos_Portable(benchmark::State& s) {
  run(s, kDegrees, [](double d) {
    double x, y;
    dsincos(d, x, y);
    return x + y;
  });
}
void BM_DegreesSinCos_CLibrary(benchmark::State& s) {
  run(s, kDegrees, [](double d) { return std::sin(degtorad(d)) + std::cos(degtorad(d)); });
}
void BM_RadiansSin_Portable(benchmark::State& s) { run(s, kRadians, [](double x) { return korv::sin(x); }); }
void BM_RadiansSin_CLibrary(benchmark::State& s) { run(s, kRadians, [](double x) { return std::sin(x); }); }
void BM_Atan2_Portable(benchmark::State& s) { run(s, kSpeeds, [](double x) { return korv::atan2(x, 3 - x); }); }
void BM_Atan2_CLibrary(benchmark::State& s) { run(s, kSpeeds, [](double x) { return std::atan2(x, 3 - x); }); }
void BM_Hypot_Portable(benchmark::State& s) { run(s, kSpeeds, [](double x) { return korv::hypot(x, 3 - x); }); }
void BM_Hypot_CLibrary(benchmark::State& s) { run(s, kSpeeds, [](double x) { return std::hypot(x, 3 - x); }); }
void BM_Pow_Portable(benchmark::State& s) { run(s, kDegrees, [](double x) { return korv::pow(x + 361, 0.7); }); }
void BM_Pow_CLibrary(benchmark::State& s) { run(s, kDegrees, [](double x) { return std::pow(x + 361, 0.7); }); }

BENCHMARK(BM_DegreesSinCos_Portable);
BENCHMARK(BM_DegreesSinCos_CLibrary);
BENCHMARK(BM_RadiansSin_Portable);
BENCHMARK(BM_RadiansSin_CLibrary);
BENCHMARK(BM_Atan2_Portable);
BENCHMARK(BM_Atan2_CLibrary);
BENCHMARK(BM_Hypot_Portable);
BENCHMARK(BM_Hypot_CLibrary);
BENCHMARK(BM_Pow_Portable);
BENCHMARK(BM_Pow_CLibrary);

}  // namespace

BENCHMARK_MAIN();
