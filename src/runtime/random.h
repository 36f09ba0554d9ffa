// The game's one seedable random source. Every rule that draws a random value draws it
// from the Game's Random, so the same seed and the same input replay the same game.
#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>

namespace korv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : eng_(seed) {}
  void seed(std::uint64_t s) { eng_.seed(s); }

  // Uniform real in [0, n).
  double u(double n) { return n * unit(); }
  // Uniform real in [a, b).
  double range(double a, double b) { return a + (b - a) * unit(); }
  // Uniform whole number in [0, n] (both ends included).
  int irandom(int n) { return n <= 0 ? 0 : static_cast<int>(eng_() % static_cast<std::uint64_t>(n + 1)); }
  // Uniform whole number in [a, b] (both ends included).
  int irandom_range(int a, int b) { return a <= b ? a + irandom(b - a) : b + irandom(a - b); }
  // One of the listed values, each with equal chance.
  template <class T>
  T choose(std::initializer_list<T> values) {
    auto it = values.begin();
    std::advance(it, static_cast<long>(eng_() % values.size()));
    return *it;
  }
  std::uint64_t raw() { return eng_(); }

 private:
  double unit() { return static_cast<double>(eng_() >> 11) * (1.0 / 9007199254740992.0); }
  std::mt19937_64 eng_;
};

}  // namespace korv
