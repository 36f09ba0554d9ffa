// A tiny synthesizer for the game's effects and tunes: oscillators, noise, envelopes and
// filters over float buffers at the game's sound rate, then normalised into a Sound.
// Everything is deterministic, so the same build always makes the same sounds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets.h"

namespace korv::art::synth {

constexpr int kRate = Sound::kSoundRate;
using Buf = std::vector<float>;

std::size_t samples(double seconds);  // whole samples in a duration
float sine(double cycles);            // sin(2 pi cycles) from a table

// A deterministic noise source.
struct Rng {
  std::uint32_t s;
  explicit Rng(std::uint32_t seed) : s(seed * 2654435761u + 1) {}
  float bipolar();  // uniform in [-1, 1)
  float unit();     // uniform in [0, 1)
};

// Amplitude over a buffer: a linear attack, then an exponential fall with time constant
// `decay` (0: none) towards `sustain`, and a smooth release over the last `release` seconds.
struct Env {
  double attack = 0.002;
  double decay = 0;
  double sustain = 0;
  double release = 0.01;
};

enum class Wave { Sine, Triangle, Square, Saw };

// --- sources ---
Buf silence(double seconds);
Buf white(double seconds, Rng& rng);
// A wave whose pitch glides exponentially from f0 to f1 over its length.
Buf osc(double seconds, double f0, double f1, Wave w = Wave::Sine);
// A note in one pass: sine partials (each with its own exponential fall, time constant
// `decay`, 0 for none) under the envelope e. Computed every `step` samples and interpolated
// in between: as clean as full rate for low, smooth tones and `step` times cheaper.
struct Partial {
  double f, amp, decay = 0;
};
Buf tone(double seconds, const std::vector<Partial>& partials, const Env& e, int step = 1);
// Two-operator FM: carrier f, modulator f * ratio, modulation index gliding index0 -> index1.
Buf fm(double seconds, double f, double ratio, double index0, double index1);
// Sparse clicks, `per_second` on average, each a few samples long with a random level.
Buf crackle(double seconds, double per_second, Rng& rng);

// --- shaping, all in place; sweeps run exponentially from the first value to the second ---
void shape(Buf& b, const Env& e);
void lowpass(Buf& b, double fc0, double fc1, int poles = 1);  // 1 or 2 poles
void highpass(Buf& b, double fc0, double fc1);
void bandpass(Buf& b, double fc0, double fc1, double q);  // resonant, unity gain at the peak
void tremolo(Buf& b, double rate, double depth);           // amplitude wobble, rate in Hz
void drive(Buf& b, double amount);                         // soft saturation, amount > 0
void gain(Buf& b, double g);
void normalize(Buf& b, double peak = 1);  // scales so the largest sample is `peak`
// Folds the last `overlap` seconds onto the start with a crossfade and drops them, so the
// buffer loops without a seam.
void fold_loop(Buf& b, double overlap);

// --- mixing ---
void add(Buf& dst, const Buf& src, double at_seconds, double g = 1);  // grows dst as needed
// Adds around the end back to the start, for seamless loops of dst's length.
void add_wrapped(Buf& dst, const Buf& src, double at_seconds, double g = 1);

// Normalises to `peak` (of full scale), fades the ends over `fade` seconds so nothing clicks,
// and converts to 16-bit.
Sound finish(const std::string& name, const Buf& b, bool music = false, double peak = 0.89, double fade = 0.003);

}  // namespace korv::art::synth
