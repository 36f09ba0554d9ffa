// The two music loops, written as note lists and synthesized when first asked for:
// `snd_backmenu`, a bright 16-second tune in C major for the menus, and `snd_backgame`, a
// calm 21-second D minor march for the battle that stays out of the way of the shots.
// Notes never ring past the loop's end, so each tune starts from silence and loops without a seam.
// Sound only: the C library's pow tunes the notes, which no rule hears.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "art/art.h"
#include "art/synth.h"

namespace korv::art {

namespace {

using namespace synth;

struct Note {
  double beat, len;  // start and length in beats
  int midi;
  double vel = 1;
};

double hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// An instrument renders one note of `len` seconds plus its own ringing tail.
struct Instrument {
  std::function<Buf(double f, double len)> play;
  double tail;
};

Buf normalized(Buf b) {
  normalize(b);
  return b;
}

// A soft mallet: the fundamental rings, a bright fourth harmonic knocks and dies at once.
const Instrument kMallet{[](double f, double len) {
                           return tone(len + 0.5, {{f, 0.8, 0.35}, {f * 2, 0.12, 0.12}, {f * 4, 0.2, 0.03}},
                                       {0.003, 0, 0, 0.15}, 2);
                         },
                         0.5};

// A glassy bell for the battle tune's melody.
const Instrument kGlass{[](double f, double len) {
                          return tone(len + 0.8, {{f, 0.7, 0.9}, {f * 2, 0.25, 0.35}, {f * 3, 0.1, 0.15},
                                                  {f * 5.02, 0.04, 0.06}},
                                      {0.004, 0, 0, 0.4}, 2);
                        },
                        0.8};

// Pads and bass hold only low partials, so they are computed at a quarter of the rate.
const Instrument kPad{[](double f, double len) {
                        return tone(len + 0.7, {{f * 0.997, 0.45}, {f * 1.003, 0.45}, {f * 2, 0.1}, {f * 3.002, 0.05}},
                                    {0.35, 0, 0, 0.7}, 4);
                      },
                      0.7};

const Instrument kBass{[](double f, double len) {
                         return tone(len + 0.06, {{f, 0.8}, {f * 2, 0.15, 0.3}, {f * 3, 0.05, 0.15}},
                                     {0.006, 0.35, 0.55, 0.06}, 4);
                       },
                       0.06};

// Percussion hits; the shared noise source varies them from hit to hit.
Buf kick() {
  Buf b = osc(0.28, 130, 42);
  shape(b, {0.002, 0.07, 0, 0.05});
  return normalized(b);
}
Buf hat(Rng& rng) {
  Buf b = white(0.06, rng);
  highpass(b, 7000, 7000);
  shape(b, {0.0005, 0.012, 0, 0.02});
  return normalized(b);
}
Buf shaker(Rng& rng) {
  Buf b = white(0.09, rng);
  bandpass(b, 5200, 4800, 1);
  shape(b, {0.025, 0.025, 0, 0.03});
  return normalized(b);
}
Buf tom() {
  Buf b = osc(0.5, 98, 72);
  shape(b, {0.003, 0.16, 0, 0.1});
  return normalized(b);
}
Buf brush(Rng& rng) {
  Buf b = white(0.22, rng);
  bandpass(b, 2600, 2200, 0.7);
  shape(b, {0.012, 0.06, 0, 0.06});
  return normalized(b);
}

// A tune of a whole number of beats. Parts may send to one shared echo (a soft
// repeat `echo_beats` later, and a fainter second one), applied once when the tune is done.
class Song {
 public:
  Song(double bpm, int beats, double echo_beats, double echo_gain)
      : spb_(60.0 / bpm), echo_beats_(echo_beats), echo_gain_(echo_gain), mix_(silence(beats * 60.0 / bpm)) {}

  // Renders the notes at gain g; `send` of them also goes to the echo.
  void part(const Instrument& inst, const std::vector<Note>& notes, double g, double send = 0) {
    double end = static_cast<double>(mix_.size()) / kRate;
    if (send > 0 && echo_.empty()) echo_ = silence(end);
    // Tunes repeat themselves: each distinct note is synthesized once and kept until its
    // last use (a pad's notes run to half a megabyte each).
    using Key = std::pair<int, std::size_t>;
    std::vector<std::pair<double, double>> placed(notes.size(), {0, 0});  // start and length (0: not played)
    std::map<Key, std::size_t> last;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      double at = notes[i].beat * spb_;
      double len = std::min(notes[i].len * spb_, end - at - inst.tail);
      if (len <= 0.02) continue;
      placed[i] = {at, len};
      last[{notes[i].midi, samples(len)}] = i;
    }
    std::map<Key, Buf> rendered;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      auto [at, len] = placed[i];
      if (len <= 0) continue;
      const Note& n = notes[i];
      Key key{n.midi, samples(len)};
      auto it = rendered.find(key);
      if (it == rendered.end()) it = rendered.emplace(key, inst.play(hz(n.midi), len)).first;
      add_wrapped(mix_, it->second, at, g * n.vel);
      if (send > 0) add_wrapped(echo_, it->second, at, g * n.vel * send);
      if (last[key] == i) rendered.erase(it);
    }
  }
  void hit(const Buf& b, double beat, double g) { add_wrapped(mix_, b, beat * spb_, g); }

  Buf finish() {
    if (!echo_.empty()) {
      lowpass(echo_, 2500, 2500);
      add_wrapped(mix_, echo_, echo_beats_ * spb_, echo_gain_);
      add_wrapped(mix_, echo_, 2 * echo_beats_ * spb_, echo_gain_ * echo_gain_);
    }
    return std::move(mix_);
  }

 private:
  double spb_, echo_beats_, echo_gain_;
  Buf mix_, echo_;
};

struct Chord {
  int root;            // bass note
  int tones[3];        // pad voicing
};

std::vector<Note> pad_notes(const std::vector<Chord>& bars) {
  std::vector<Note> v;
  for (std::size_t i = 0; i < bars.size(); ++i)
    for (int t : bars[i].tones) v.push_back({i * 4.0, 4.0, t, 1});
  return v;
}

// Eighth-note broken chords an octave above the pad.
std::vector<Note> arpeggio(const std::vector<Chord>& bars, double vel) {
  static const int pattern[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  std::vector<Note> v;
  for (std::size_t i = 0; i < bars.size(); ++i)
    for (int k = 0; k < 8; ++k) {
      int p = pattern[k];
      int m = (p == 3 ? bars[i].tones[0] + 12 : bars[i].tones[p]) + 12;
      v.push_back({i * 4.0 + k * 0.5, 0.5, m, vel * (k % 2 ? 0.75 : 1.0)});
    }
  return v;
}

// Melodies as (beat within the whole tune, length, note) lists.
std::vector<Note> notes(std::initializer_list<Note> l) { return l; }

Sound menu_tune() {
  Song s(120, 32, 0.75, 0.3);
  const std::vector<Chord> bars = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},
                                   {48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}};
  s.part(kPad, pad_notes(bars), 0.26);
  std::vector<Note> bass;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    int r = bars[i].root;
    double b = i * 4.0;
    for (Note n : {Note{b, 1, r}, Note{b + 1.5, 0.5, r + 12, 0.7}, Note{b + 2, 1, r + 7, 0.85}, Note{b + 3, 0.5, r, 0.8},
                   Note{b + 3.5, 0.5, r + 12, 0.7}})
      bass.push_back(n);
  }
  s.part(kBass, bass, 0.5);
  s.part(kMallet, arpeggio(bars, 1), 0.15);
  s.part(kMallet,
         notes({{0, 1, 76},     {1, 1, 79},     {2, 0.5, 81},   {2.5, 0.5, 79}, {3, 1, 76},                      // C
                {4, 1, 72},     {5, 0.5, 74},   {5.5, 0.5, 76}, {6, 1.5, 72},   {7.5, 0.5, 69},                  // Am
                {8, 1, 72},     {9, 1, 77},     {10, 1, 81},    {11, 0.5, 79},  {11.5, 0.5, 77},                 // F
                {12, 1, 74},    {13, 1.5, 79},  {15, 0.5, 71},  {15.5, 0.5, 74},                                 // G
                {16, 0.5, 76},  {16.5, 0.5, 79}, {17, 1, 84},   {18, 0.5, 83},  {18.5, 0.5, 79}, {19, 1, 76},    // C
                {20, 1, 81},    {21, 0.5, 79},  {21.5, 0.5, 76}, {22, 1, 72},   {23, 1, 76},                     // Am
                {24, 0.5, 77},  {24.5, 0.5, 76}, {25, 0.5, 74}, {25.5, 0.5, 72}, {26, 1, 69},    {27, 1, 72},    // F
                {28, 1.5, 74},  {29.5, 0.5, 76}, {30, 1, 74}}),                                                  // G
         0.42, 1);
  Rng rng(51);
  const Buf kick_hit = kick();
  for (int b = 0; b < 32; ++b) {
    if (b % 2 == 0) s.hit(kick_hit, b, 0.32);
    s.hit(hat(rng), b + 0.5, 0.07);
    if (b % 2 == 1) s.hit(shaker(rng), b, 0.06);
  }
  return synth::finish("snd_backmenu", s.finish(), true, 0.55, 0);
}

Sound battle_tune() {
  Song s(90, 32, 0.75, 0.3);
  const std::vector<Chord> bars = {{50, {57, 62, 65}}, {46, {58, 62, 65}}, {41, {57, 60, 65}}, {48, {55, 60, 64}},
                                   {50, {57, 62, 65}}, {46, {58, 62, 65}}, {43, {55, 58, 62}}, {45, {57, 61, 64}}};
  s.part(kPad, pad_notes(bars), 0.3);
  std::vector<Note> bass;
  for (std::size_t i = 0; i < bars.size(); ++i)
    for (int k = 0; k < 4; ++k) bass.push_back({i * 4.0 + k, 0.8, bars[i].root, k % 2 ? 0.65 : 1.0});
  s.part(kBass, bass, 0.45);
  s.part(kMallet, arpeggio(bars, 0.8), 0.1, 0.8);
  s.part(kGlass,
         notes({{8, 1.5, 69},   {9.5, 0.5, 72}, {10, 1, 77},  {11, 1, 76},    // F
                {12, 2, 76},    {14, 1, 74},    {15, 1, 72},                  // C
                {16, 1.5, 74},  {17.5, 0.5, 76}, {18, 1, 77}, {19, 1, 81},    // Dm
                {20, 2, 79},    {22, 1, 77},    {23, 1, 74},                  // Bb
                {24, 1, 74},    {25, 1, 70},    {26, 1, 72},  {27, 1, 74},    // Gm
                {28, 2, 73},    {30, 1, 76}}),                                // A
         0.36, 1);
  Rng rng(52);
  const Buf tom_hit = tom();
  for (int b = 0; b < 32; ++b) {
    if (b % 2 == 0) s.hit(tom_hit, b, b % 4 == 0 ? 0.3 : 0.2);
    if (b % 4 == 3) s.hit(brush(rng), b, 0.07);
  }
  return synth::finish("snd_backgame", s.finish(), true, 0.55, 0);
}

}  // namespace

std::vector<SoundMaker> tune_makers() { return {{"snd_backmenu", menu_tune}, {"snd_backgame", battle_tune}}; }

}  // namespace korv::art
