// The game's sound effects, each synthesized the first time it is asked for. Each is built from a few layers
// (a transient, a body, a tail), each layer normalised before mixing so the weights below
// read as loudness shares.
#include "art/art.h"
#include "art/synth.h"

namespace korv::art {

namespace {

using namespace synth;

// A layer: a source shaped by an envelope and scaled to peak 1.
Buf layer(Buf b, const Env& e) {
  shape(b, e);
  normalize(b);
  return b;
}

// --- interface ---

Sound ui_beep() {
  Buf b = layer(osc(0.085, 1250, 1160), {0.002, 0.028, 0, 0.02});
  add(b, layer(osc(0.085, 2500, 2320), {0.001, 0.012, 0, 0.02}), 0, 0.3);
  Rng rng(11);
  Buf tick = white(0.004, rng);
  highpass(tick, 3000, 3000);
  add(b, layer(tick, {0.0005, 0.001, 0, 0.001}), 0, 0.15);
  return finish("ui_beep", b, false, 0.7);
}

Sound noammo() {
  Rng rng(12);
  // A dry click of the empty breech, then a low two-step "nope" buzz.
  Buf click = white(0.014, rng);
  bandpass(click, 3200, 2600, 3);
  Buf b = layer(click, {0.0005, 0.003, 0, 0.004});
  Buf buzz1 = osc(0.09, 196, 190, Wave::Square);
  lowpass(buzz1, 1600, 1200, 2);
  add(b, layer(buzz1, {0.004, 0, 0, 0.025}), 0.03, 0.55);
  Buf buzz2 = osc(0.13, 147, 140, Wave::Square);
  lowpass(buzz2, 1400, 900, 2);
  add(b, layer(buzz2, {0.004, 0.12, 0.4, 0.04}), 0.14, 0.55);
  return finish("noammo", b, false, 0.75);
}

Sound menu_entrance() {
  Rng rng(13);
  Buf swoosh = white(0.6, rng);
  bandpass(swoosh, 300, 3200, 1.6);
  Buf b = layer(swoosh, {0.45, 0, 0, 0.15});
  gain(b, 0.5);
  // A bright three-note chime lands as the swoosh peaks.
  const double notes[] = {659.26, 987.77, 1318.51};
  for (int i = 0; i < 3; ++i) {
    Buf bell = fm(1.0, notes[i], 3.5, 1.6, 0.1);
    add(b, layer(bell, {0.002, 0.35, 0, 0.2}), 0.42 + 0.07 * i, 0.45);
  }
  Buf echo = b;
  lowpass(echo, 3000, 3000);
  add(b, echo, 0.14, 0.28);
  return finish("snd_menu_giris", b, false, 0.8);
}

// --- firing ---

Sound cannon_shot() {
  Rng rng(21);
  Buf crack = white(0.03, rng);
  highpass(crack, 2000, 2000);
  Buf b = layer(crack, {0.0005, 0.008, 0, 0.01});
  Buf blast = white(0.6, rng);
  lowpass(blast, 6000, 300, 2);
  add(b, layer(blast, {0.001, 0.09, 0, 0.1}), 0, 0.9);
  add(b, layer(osc(0.4, 140, 45), {0.002, 0.1, 0, 0.08}), 0, 0.9);
  Buf tail = white(0.7, rng);
  lowpass(tail, 260, 120, 2);
  add(b, layer(tail, {0.01, 0.22, 0, 0.2}), 0, 0.5);
  drive(b, 1.8);
  return finish("shooting", b);
}

Sound light_shot() {
  Rng rng(22);
  Buf crack = white(0.02, rng);
  highpass(crack, 2500, 2500);
  Buf b = layer(crack, {0.0005, 0.006, 0, 0.008});
  Buf blast = white(0.35, rng);
  lowpass(blast, 7000, 600, 2);
  add(b, layer(blast, {0.001, 0.05, 0, 0.06}), 0, 0.8);
  add(b, layer(osc(0.22, 230, 90), {0.002, 0.05, 0, 0.04}), 0, 0.6);
  drive(b, 1.5);
  return finish("snd_shot", b, false, 0.8);
}

Sound gun_shot() {
  Rng rng(23);
  Buf crack = white(0.12, rng);
  highpass(crack, 1500, 800);
  Buf b = layer(crack, {0.0005, 0.018, 0, 0.03});
  Buf body = white(0.12, rng);
  bandpass(body, 1300, 700, 2.5);
  add(b, layer(body, {0.001, 0.035, 0, 0.03}), 0, 0.6);
  add(b, layer(osc(0.1, 320, 120), {0.001, 0.025, 0, 0.02}), 0, 0.4);
  // A short slap back from the hills.
  Buf echo = b;
  lowpass(echo, 1800, 1800, 2);
  add(b, echo, 0.085, 0.22);
  add(b, echo, 0.19, 0.08);
  drive(b, 2.5);
  return finish("gunshot", b, false, 0.85);
}

Sound missile() {
  Rng rng(24);
  Buf rise = white(0.55, rng);
  bandpass(rise, 400, 2400, 1.3);
  Buf b = layer(rise, {0.3, 0, 0, 0.2});
  Buf pass = white(1.0, rng);
  bandpass(pass, 2400, 650, 1.3);
  add(b, layer(pass, {0.15, 0.4, 0, 0.4}), 0.35, 1.0);
  Buf hiss = white(1.3, rng);
  highpass(hiss, 4500, 4500);
  add(b, layer(hiss, {0.2, 0.5, 0, 0.4}), 0.05, 0.18);
  Buf burn = osc(1.0, 190, 110, Wave::Saw);
  lowpass(burn, 700, 400, 2);
  add(b, layer(burn, {0.2, 0.5, 0, 0.3}), 0.15, 0.2);
  return finish("snd_missile", b, false, 0.8);
}

Sound grenade_beep() {
  Buf b = layer(osc(0.12, 2093, 2093), {0.002, 0, 0, 0.025});
  Buf edge = osc(0.12, 2093, 2093, Wave::Square);
  lowpass(edge, 5000, 5000, 2);
  add(b, layer(edge, {0.002, 0, 0, 0.025}), 0, 0.25);
  return finish("snd_beep", b, false, 0.7);
}

// --- impacts ---

// An explosion: a noise blast closing from bright to dull, a falling sub thump, a low
// rumble and scattered debris crackle. `size` 1 is the big blast, smaller is shorter and higher.
Buf explosion(double size, std::uint32_t seed) {
  Rng rng(seed);
  double len = 0.6 + 1.0 * size;
  Buf blast = white(len, rng);
  lowpass(blast, 3200 + 1800 * (1 - size), 110 + 150 * (1 - size), 2);
  Buf b = layer(blast, {0.003, 0.12 + 0.25 * size, 0, 0.3 * size + 0.1});
  add(b, layer(osc(0.3 + 0.4 * size, 95 + 30 * (1 - size), 32 + 15 * (1 - size)), {0.003, 0.08 + 0.12 * size, 0, 0.1}),
      0, 0.9);
  Buf rumble = white(len, rng);
  lowpass(rumble, 320, 60, 2);
  add(b, layer(rumble, {0.01, 0.25 + 0.4 * size, 0, 0.3 * size + 0.1}), 0, 0.7 * size + 0.2);
  Buf debris = crackle(len * 0.8, 70 * size + 20, rng);
  lowpass(debris, 5000, 1500);
  add(b, layer(debris, {0.05, 0.3 * size + 0.1, 0, 0.2}), 0.06, 0.22);
  drive(b, 1.6);
  return b;
}

Sound big_explosion() { return finish("explation", explosion(1.0, 31), false, 0.9, 0.004); }
Sound short_explosion() { return finish("snd_expkisa", explosion(0.3, 32), false, 0.85, 0.004); }

Sound boom_hit() {
  Rng rng(33);
  Buf b = layer(osc(0.7, 85, 30), {0.002, 0.22, 0, 0.15});
  Buf blast = white(1.0, rng);
  lowpass(blast, 2200, 100, 2);
  add(b, layer(blast, {0.002, 0.18, 0, 0.25}), 0, 0.9);
  // The shell rings the tank's armour.
  add(b, layer(fm(0.8, 190, 1.41, 4, 0.5), {0.001, 0.2, 0, 0.2}), 0, 0.3);
  drive(b, 2.0);
  return finish("boomshot", b);
}

Sound bounce() {
  Rng rng(34);
  Buf boing = osc(0.26, 150, 330, Wave::Triangle);
  lowpass(boing, 1600, 1600);
  tremolo(boing, 22, 0.25);
  Buf b = layer(boing, {0.004, 0.07, 0, 0.05});
  Buf thud = white(0.05, rng);
  lowpass(thud, 900, 300, 2);
  add(b, layer(thud, {0.001, 0.012, 0, 0.01}), 0, 0.6);
  return finish("snd_bounce", b, false, 0.75);
}

Sound napalm() {
  Rng rng(35);
  double len = 1.9;
  Buf roar = white(len, rng);
  bandpass(roar, 260, 560, 0.8);
  Buf low = white(len, rng);
  lowpass(low, 420, 300, 2);
  normalize(roar);
  normalize(low);
  add(roar, low, 0, 0.8);
  // Flames flicker: a slow random swell over the roar.
  Buf flicker = white(len, rng);
  lowpass(flicker, 7, 7, 2);
  normalize(flicker);
  for (std::size_t i = 0; i < roar.size(); ++i) roar[i] *= 0.7f + 0.3f * flicker[i];
  Buf b = layer(roar, {0.06, 0.7, 0.55, 0.5});
  Buf whoomp = white(0.5, rng);
  lowpass(whoomp, 200, 2600, 2);
  add(b, layer(whoomp, {0.08, 0.15, 0, 0.2}), 0, 0.8);
  Buf crack = crackle(len - 0.2, 45, rng);
  highpass(crack, 1500, 1500);
  add(b, layer(crack, {0.1, 0.8, 0.3, 0.4}), 0.1, 0.35);
  drive(b, 1.4);
  return finish("snd_napalm", b, false, 0.85, 0.005);
}

Sound glue_splat() {
  Rng rng(36);
  Buf splat = white(0.42, rng);
  bandpass(splat, 1500, 170, 3.5);
  Buf b = layer(splat, {0.003, 0.1, 0, 0.1});
  add(b, layer(osc(0.2, 110, 50), {0.002, 0.05, 0, 0.05}), 0, 0.6);
  // Gooey bubbles popping as it settles.
  const double at[] = {0.16, 0.25, 0.33, 0.46};
  for (int i = 0; i < 4; ++i) {
    double f = 260 + 140 * rng.unit();
    add(b, layer(osc(0.05, f, f * 2.6), {0.002, 0.014, 0, 0.01}), at[i], 0.3 - 0.04 * i);
  }
  return finish("snd_gluebomb", b, false, 0.8);
}

Sound thunder() {
  Rng rng(37);
  double len = 2.5;
  Buf crack = white(0.16, rng);
  highpass(crack, 1400, 900);
  Buf b = layer(crack, {0.0005, 0.03, 0, 0.03});
  Buf branch = white(0.12, rng);
  highpass(branch, 1800, 1000);
  add(b, layer(branch, {0.0005, 0.02, 0, 0.03}), 0.045, 0.6);
  Buf sizzle = crackle(0.4, 500, rng);
  highpass(sizzle, 2500, 2500);
  add(b, layer(sizzle, {0.001, 0.12, 0, 0.1}), 0, 0.35);
  // The roll: a low rumble swelling and fading in uneven waves.
  Buf roll = white(len, rng);
  lowpass(roll, 900, 70, 2);
  Buf waves = white(len, rng);
  lowpass(waves, 4, 2.5, 2);
  normalize(waves);
  normalize(roll);
  for (std::size_t i = 0; i < roll.size(); ++i) roll[i] *= 0.55f + 0.45f * waves[i];
  add(b, layer(roll, {0.03, 0.8, 0, 0.6}), 0.02, 0.9);
  drive(b, 1.5);
  return finish("snd_lightning", b, false, 0.9, 0.005);
}

Sound frog() {
  // Two croaks ("rib-bit"): a buzzy low tone rattling at ~45 Hz through two throat formants.
  auto croak = [](double len, double f0, double f1) {
    Buf src = osc(len, f0, f1, Wave::Saw);
    tremolo(src, 46, 0.85);
    Buf a = src, c = src;
    bandpass(a, 800, 850, 3);
    bandpass(c, 1700, 1600, 4);
    normalize(a);
    normalize(c);
    add(a, c, 0, 0.5);
    lowpass(src, 400, 400);
    normalize(src);
    add(a, src, 0, 0.5);
    return layer(a, {0.012, 0, 0, 0.04});
  };
  Buf b = croak(0.13, 150, 175);
  add(b, croak(0.2, 165, 128), 0.2, 1.0);
  return finish("snd_frog", b, false, 0.8);
}

// --- movement ---

Sound tank_move() {
  // Two seconds, the length of one move; every periodic part fits whole cycles in it and the
  // noise is folded, so it also loops cleanly.
  const double len = 2.0;
  Rng rng(41);
  Buf engine = tone(len, {{50, 1}, {100, 0.6}, {150, 0.45}, {200, 0.3}, {300, 0.15}, {400, 0.08}}, {0, 0, 0, 0}, 2);
  tremolo(engine, 10, 0.45);
  normalize(engine);
  Buf rumble = white(len + 0.2, rng);
  lowpass(rumble, 260, 260, 2);
  fold_loop(rumble, 0.2);
  normalize(rumble);
  Buf b = engine;
  gain(b, 0.75);
  add(b, rumble, 0, 0.55);
  // Track links clanking over the sprockets, eight a second.
  for (int i = 0; i < 16; ++i) {
    Buf clank = white(0.03, rng);
    bandpass(clank, 1900, 1500, 4);
    add_wrapped(b, layer(clank, {0.0005, 0.008, 0, 0.01}), i * 0.125, 0.22 + 0.1 * rng.unit());
  }
  return finish("snd_tank_move", b, false, 0.75, 0.004);
}

}  // namespace

const std::vector<SoundMaker>& sound_makers() {
  static const std::vector<SoundMaker> all = [] {
    std::vector<SoundMaker> v = {
        {"ui_beep", ui_beep},           {"noammo", noammo},           {"snd_menu_giris", menu_entrance},
        {"shooting", cannon_shot},      {"snd_shot", light_shot},     {"gunshot", gun_shot},
        {"snd_missile", missile},       {"snd_beep", grenade_beep},   {"explation", big_explosion},
        {"snd_expkisa", short_explosion}, {"boomshot", boom_hit},     {"snd_bounce", bounce},
        {"snd_napalm", napalm},         {"snd_gluebomb", glue_splat}, {"snd_lightning", thunder},
        {"snd_frog", frog},             {"snd_tank_move", tank_move},
    };
    for (const SoundMaker& t : tune_makers()) v.push_back(t);
    return v;
  }();
  return all;
}

void synth_sounds(Assets& a) {
  for (const SoundMaker& s : sound_makers()) a.add_sound(s.make());
}

}  // namespace korv::art
