// Bombs that burst into coloured sparks: the Firework Bomb (30 sparks a second after its
// bounce) and the Color Bomb (two rings of 36 coloured bomblets from the top of its bounce).
#pragma once
#include "arsenal/body.h"
#include "runtime/color.h"

namespace korv {

class KindTable;

// Puffs in a festive colour. Every frame of contact: straight up at 3 px a frame,
// `snd_bounce`, the one-second timer (re-)armed. The timer: `gunshot` and 30 `firework`.
class firework_bomb : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;
};

// A spark thrown up at 80..100 degrees, 2..5 px a frame, gravity 0.1, drawn upright in a
// random tint; contact: `snd_shot` (unless sounding) and a size10 explosion.
class firework : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override { draw_upright(*this, false); }
};

// Puffs in a festive colour while visible. Contact: `snd_bounce` (unless sounding), up at
// 4 px a frame (`skorese` 1). At the top of that bounce it hangs still, unseen, drifting with
// the wind (`skorese` 2), and releases a ring of 36 colorbomb; 30 frames later (`skorese1`)
// a second ring, and it is gone. Each ring comes with `snd_shot`.
class color_bomb : public weapon_body {
 public:
  int skorese = 0;
  int skorese1 = 0;
  void on_create() override;
  void on_step() override;
  void on_draw() override;

 private:
  void ring();
};

// A bomblet of colour `a` (0..9, its image frame). Contact: `shooting`, a size10
// explosion in its colour, and a screen shake.
class colorbomb : public weapon_body {
 public:
  int a = 0;
  void on_create() override;
  void on_step() override;
  void on_draw() override { draw_flying(*this); }
};

// The tint of a colorbomb of colour a.
Color colorbomb_tint(int a);

void register_firework_kinds(KindTable& table);

}  // namespace korv
