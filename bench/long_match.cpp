// A whole headless autoplay match of any number of rounds, as `korvinelda --headless
// --autoplay` plays it, past the 30 rounds the command line offers: what bench/memory.sh
// measures to show that a headless run's memory does not grow with its length.
//   bench_long_match ROUNDS [SEED]
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::atoi(argv[1]) < 1) {
    std::fputs("usage: bench_long_match ROUNDS [SEED]\n", stderr);
    return 2;
  }
  korv::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.rounds = std::atoi(argv[1]);
  o.seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  o.recorded_args = {"--autoplay", "--rounds=" + std::to_string(o.rounds)};
  return korv::app::run(o);
}
