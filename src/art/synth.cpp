// Sound only: the C library's functions below shape samples, which no rule hears (a
// sound's length in frames comes from how many samples it has, never from their values).
#include "art/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "runtime/math.h"

namespace korv::art::synth {

namespace {

constexpr int kTable = 4096;
constexpr int kCoefStep = 16;  // filter sweeps recompute their coefficients this often

const std::array<float, kTable + 1>& sine_table() {
  static const auto table = [] {
    std::array<float, kTable + 1> t{};
    for (int i = 0; i <= kTable; ++i) t[i] = static_cast<float>(std::sin(2 * kPi * i / kTable));
    return t;
  }();
  return table;
}

// d[i] += s[i] * k for n samples of two distinct buffers. Written four samples at a time so
// that the compiler can do the four at once; each sample gets the same sum either way.
void mix_into(float* __restrict d, const float* __restrict s, std::size_t n, float k) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    float a0 = d[i] + s[i] * k, a1 = d[i + 1] + s[i + 1] * k;
    float a2 = d[i + 2] + s[i + 2] * k, a3 = d[i + 3] + s[i + 3] * k;
    d[i] = a0, d[i + 1] = a1, d[i + 2] = a2, d[i + 3] = a3;
  }
  for (; i < n; ++i) d[i] += s[i] * k;
}

// Frequency at fraction t of an exponential sweep.
double sweep(double f0, double f1, double t) {
  if (f0 <= 0 || f1 <= 0) return f0 + (f1 - f0) * t;
  return f0 * std::pow(f1 / f0, t);
}

}  // namespace

std::size_t samples(double seconds) { return seconds > 0 ? static_cast<std::size_t>(seconds * kRate + 0.5) : 0; }

float sine(double cycles) {
  if (!std::isfinite(cycles)) return 0;
  double f = cycles - std::floor(cycles);
  double x = f * kTable;
  int i = static_cast<int>(x);
  float k = static_cast<float>(x - i);
  const auto& t = sine_table();
  return t[i] + (t[i + 1] - t[i]) * k;
}

float Rng::bipolar() { return unit() * 2 - 1; }
float Rng::unit() {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return (s >> 8) * (1.0f / 16777216.0f);
}

Buf silence(double seconds) { return Buf(samples(seconds), 0.0f); }

Buf white(double seconds, Rng& rng) {
  Buf b(samples(seconds));
  for (float& v : b) v = rng.bipolar();
  return b;
}

// Oscillators keep their phase as a 32-bit fraction of a cycle: it wraps by itself and its
// top bits index the sine table directly, which keeps the tunes' thousands of notes cheap.
namespace {
constexpr double kPhaseScale = 4294967296.0 / kRate;  // phase units per Hz per sample
constexpr int kTableBits = 12;

inline float table_sine(std::uint32_t phase) {
  const auto& t = sine_table();
  std::uint32_t i = phase >> (32 - kTableBits);
  float k = (phase & ((1u << (32 - kTableBits)) - 1)) * (1.0f / (1u << (32 - kTableBits)));
  return t[i] + (t[i + 1] - t[i]) * k;
}
inline std::uint32_t phase_step(double hz) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(hz * kPhaseScale)); }
}  // namespace

Buf osc(double seconds, double f0, double f1, Wave w) {
  Buf b(samples(seconds));
  double n = static_cast<double>(b.size());
  std::uint32_t phase = 0, step = phase_step(f0);
  const float to_unit = 1.0f / 4294967296.0f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // The glide's rate is updated in small steps; cheaper than pow per sample, inaudible.
    if (f0 != f1 && i % kCoefStep == 0) step = phase_step(sweep(f0, f1, i / n));
    float p = phase * to_unit;
    switch (w) {
      case Wave::Sine: b[i] = table_sine(phase); break;
      case Wave::Triangle: b[i] = p < 0.5f ? 4 * p - 1 : 3 - 4 * p; break;
      case Wave::Square: b[i] = p < 0.5f ? 1.0f : -1.0f; break;
      case Wave::Saw: b[i] = 2 * p - 1; break;
    }
    phase += step;
  }
  return b;
}

Buf tone(double seconds, const std::vector<Partial>& partials, const Env& e, int step) {
  Buf b(samples(seconds));
  step = std::max(1, step);
  std::size_t points = b.size() / step + 2;
  Buf coarse(points, 0.0f);
  const double dt = static_cast<double>(step) / kRate;
  // Up to four partials in one pass: each point adds them in the same order as one pass
  // per partial would, but their independent amplitude falls overlap in time.
  constexpr std::size_t kGroup = 4;
  for (std::size_t first = 0; first < partials.size(); first += kGroup) {
    const std::size_t n = std::min(kGroup, partials.size() - first);
    std::uint32_t phase[kGroup] = {}, inc[kGroup] = {};
    float amp[kGroup] = {}, fall[kGroup] = {};
    for (std::size_t q = 0; q < n; ++q) {
      const Partial& p = partials[first + q];
      inc[q] = phase_step(p.f * step);
      amp[q] = static_cast<float>(p.amp);
      fall[q] = p.decay > 0 ? static_cast<float>(std::exp(-dt / p.decay)) : 1.0f;
    }
    // The group's size fixed at compile time keeps its state in registers.
    auto run = [&](auto size) {
      constexpr std::size_t m = decltype(size)::value;
      std::uint32_t ph[m], dp[m];
      float am[m], fa[m];
      for (std::size_t q = 0; q < m; ++q) ph[q] = phase[q], dp[q] = inc[q], am[q] = amp[q], fa[q] = fall[q];
      for (std::size_t i = 0; i < points; ++i) {
        float c = coarse[i];
        for (std::size_t q = 0; q < m; ++q) {
          c += am[q] * table_sine(ph[q]);
          ph[q] += dp[q];
          am[q] *= fa[q];
        }
        coarse[i] = c;
      }
    };
    switch (n) {
      case 1: run(std::integral_constant<std::size_t, 1>{}); break;
      case 2: run(std::integral_constant<std::size_t, 2>{}); break;
      case 3: run(std::integral_constant<std::size_t, 3>{}); break;
      default: run(std::integral_constant<std::size_t, 4>{}); break;
    }
  }
  // The envelope, at the same coarse points.
  const double len = static_cast<double>(b.size()) / kRate;
  const double fall = e.decay > 0 ? std::exp(-dt / e.decay) : 1;
  double level = 1;
  for (std::size_t i = 0; i < points; ++i) {
    double t = i * dt;
    double a = t < e.attack ? t / e.attack : (e.decay > 0 ? e.sustain + (1 - e.sustain) * level : 1);
    if (t >= e.attack) level *= fall;
    double left = len - t;
    if (e.release > 0 && left < e.release) a *= 0.5 - 0.5 * sine(0.25 + 0.5 * std::max(0.0, left) / e.release);
    coarse[i] *= static_cast<float>(a);
  }
  float inv = 1.0f / step;
  std::vector<float> ramp(step);
  for (int t = 0; t < step; ++t) ramp[t] = t * inv;
  std::size_t k = 0, i = 0;
  for (; i + step <= b.size(); ++k, i += step) {
    float c0 = coarse[k], dc = coarse[k + 1] - c0;
    for (int t = 0; t < step; ++t) b[i + t] = c0 + dc * ramp[t];
  }
  for (int t = 0; i < b.size(); ++t, ++i) b[i] = coarse[k] + (coarse[k + 1] - coarse[k]) * ramp[t];
  return b;
}

Buf fm(double seconds, double f, double ratio, double index0, double index1) {
  Buf b(samples(seconds));
  float n = static_cast<float>(b.size());
  std::uint32_t pc = 0, pm = 0, sc = phase_step(f), sm = phase_step(f * ratio);
  // The modulation index in phase units (one cycle = 2^32).
  const float unit = static_cast<float>(4294967296.0 / (2 * kPi));
  for (std::size_t i = 0; i < b.size(); ++i) {
    float index = static_cast<float>(index0) + static_cast<float>(index1 - index0) * (i / n);
    // Deep modulation swings the phase by more than half a cycle: it wraps round, as a phase does.
    auto offset = static_cast<std::uint32_t>(static_cast<std::int64_t>(index * unit * table_sine(pm)));
    b[i] = table_sine(pc + offset);
    pc += sc;
    pm += sm;
  }
  return b;
}

Buf crackle(double seconds, double per_second, Rng& rng) {
  Buf b(samples(seconds), 0.0f);
  double p = per_second / kRate;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (rng.unit() >= p) continue;
    float level = 0.3f + 0.7f * rng.unit();
    float sign = rng.unit() < 0.5f ? -1.0f : 1.0f;
    for (std::size_t k = 0; k < 24 && i + k < b.size(); ++k) b[i + k] += sign * level * std::exp(-0.25f * k) * (k % 2 ? -1 : 1);
  }
  return b;
}

void shape(Buf& b, const Env& e) {
  std::size_t n = b.size();
  std::size_t att = std::min(n, samples(e.attack));
  for (std::size_t i = 0; i < att; ++i) b[i] *= static_cast<float>(i) / att;
  if (e.decay > 0) {
    // Exponential fall, exact at each block's start and linear within it.
    static const auto ramp = [] {
      std::array<float, kCoefStep> r{};
      for (int i = 0; i < kCoefStep; ++i) r[i] = static_cast<float>(i) / kCoefStep;
      return r;
    }();
    const float sus = static_cast<float>(e.sustain);
    const double block_fall = std::exp(-static_cast<double>(kCoefStep) / (e.decay * kRate));
    double level = 1;
    for (std::size_t i = att; i < n; i += kCoefStep) {
      float l0 = static_cast<float>(level), dl = static_cast<float>(level * block_fall) - l0;
      std::size_t len = std::min<std::size_t>(kCoefStep, n - i);
      for (std::size_t j = 0; j < len; ++j) b[i + j] *= sus + (1 - sus) * (l0 + dl * ramp[j]);
      level *= block_fall;
    }
  }
  std::size_t rel = std::min(n, samples(e.release));
  for (std::size_t k = 0; k < rel; ++k)  // k samples before the end
    b[n - 1 - k] *= 0.5f - 0.5f * sine(0.25 + 0.5 * static_cast<double>(k) / rel);
}

void lowpass(Buf& b, double fc0, double fc1, int poles) {
  double n = static_cast<double>(b.size());
  bool two = poles >= 2;
  float z1 = 0, z2 = 0, a = 0;
  for (std::size_t i = 0; i < b.size(); i += kCoefStep) {
    a = static_cast<float>(1 - std::exp(-2 * kPi * sweep(fc0, fc1, i / n) / kRate));
    std::size_t end = std::min(b.size(), i + kCoefStep);
    for (std::size_t j = i; j < end; ++j) {
      z1 += a * (b[j] - z1);
      if (two) z2 += a * (z1 - z2);
      b[j] = two ? z2 : z1;
    }
  }
}

void highpass(Buf& b, double fc0, double fc1) {
  double n = static_cast<double>(b.size());
  float s = 0, a = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i % kCoefStep == 0) a = static_cast<float>(1 - std::exp(-2 * kPi * sweep(fc0, fc1, i / n) / kRate));
    s += a * (b[i] - s);
    b[i] -= s;
  }
}

void bandpass(Buf& b, double fc0, double fc1, double q) {
  // Chamberlin state-variable filter; the band output has a gain of q at the centre.
  double n = static_cast<double>(b.size());
  float low = 0, band = 0, f = 0;
  float damp = static_cast<float>(1 / std::max(0.5, q));
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i % kCoefStep == 0) f = static_cast<float>(2 * std::sin(kPi * std::min(sweep(fc0, fc1, i / n), kRate / 6.0) / kRate));
    float high = b[i] - low - damp * band;
    band += f * high;
    low += f * band;
    b[i] = band * damp;
  }
}

void tremolo(Buf& b, double rate, double depth) {
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] *= static_cast<float>(1 - depth * (0.5 + 0.5 * sine(rate * i / kRate)));
}

void drive(Buf& b, double amount) {
  float k = static_cast<float>(amount);
  float norm = std::tanh(k);
  for (float& v : b) v = std::tanh(k * v) / norm;
}

void gain(Buf& b, double g) {
  for (float& v : b) v *= static_cast<float>(g);
}

void normalize(Buf& b, double peak) {
  float top = 0;
  for (float v : b) top = std::max(top, std::abs(v));
  if (top > 0) gain(b, peak / top);
}

void fold_loop(Buf& b, double overlap) {
  std::size_t xf = std::min(samples(overlap), b.size() / 2);
  if (xf == 0) return;
  std::size_t len = b.size() - xf;
  for (std::size_t i = 0; i < xf; ++i) {
    float t = static_cast<float>(i) / xf;
    b[i] = b[i] * t + b[len + i] * (1 - t);
  }
  b.resize(len);
}

void add(Buf& dst, const Buf& src, double at_seconds, double g) {
  std::size_t at = samples(at_seconds);
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  mix_into(dst.data() + at, src.data(), src.size(), static_cast<float>(g));
}

void add_wrapped(Buf& dst, const Buf& src, double at_seconds, double g) {
  if (dst.empty()) return;
  std::size_t at = samples(at_seconds) % dst.size();
  float k = static_cast<float>(g);
  std::size_t i = 0;
  while (i < src.size()) {
    std::size_t run = std::min(src.size() - i, dst.size() - at);
    mix_into(dst.data() + at, src.data() + i, run, k);
    i += run;
    at = 0;
  }
}

Sound finish(const std::string& name, const Buf& b, bool music, double peak, double fade) {
  float top = 0;
  for (float v : b) top = std::max(top, std::abs(v));
  float scale = top > 0 ? static_cast<float>(peak * 32767 / top) : 0;
  Sound s;
  s.name = name;
  s.music = music;
  s.pcm.resize(b.size());
  // Rounds to nearest, ties to even, as nearbyint does, without its call: adding and taking
  // away 1.5 * 2^23 leaves a float under 2^22 rounded to a whole number.
  constexpr float kRound = 12582912.0f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    float v = b[i] * scale;
    s.pcm[i] = static_cast<std::int16_t>((v + kRound) - kRound);
  }
  std::size_t edge = std::min(samples(fade), b.size() / 2);
  for (std::size_t i = 0; i < edge; ++i) {
    float k = static_cast<float>(i) / edge;
    s.pcm[i] = static_cast<std::int16_t>(s.pcm[i] * k);
    s.pcm[b.size() - 1 - i] = static_cast<std::int16_t>(s.pcm[b.size() - 1 - i] * k);
  }
  return s;
}

}  // namespace korv::art::synth
