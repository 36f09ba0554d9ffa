// Bombs that bounce and split: Splitter Bomb (two splitters ten frames after its bounce),
// Splitter Tree (two Splitter Bombs, so four splitters) and Super Splitter (explodes and
// bounces, then splits in three, twice over: 13 explosions in all).
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// Blue puffs. Every frame of contact: straight up at 3 px a frame, `snd_bounce`, and the
// 10-frame split timer (re-)armed; no explosion. The timer releases two `split_kind()`
// of speed 2.5 at 87 and 93 degrees.
class splitter_bomb : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override;

 protected:
  const char* releases_ = "splitter";
  double spread_ = 3;  // the two halves leave at 90 -+ spread
};
// The same bounce, releasing two Splitter Bombs at 84 and 96.
class splitter2_bomb : public splitter_bomb {
 public:
  void on_create() override;
};
// Blue puffs; contact: `explation`, size2.
class splitter : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// A Super Splitter stage: upright and blue, a `trailes` spark every update. Every frame of
// contact: `explation`, size1, straight up at 3 px a frame; 20 frames after the last
// contact (`kontrol` 1 arms the timer, 2 armed) three of the next stage at d + a, d, d - a
// with its current direction d and speed.
class super_splitter : public weapon_body {
 public:
  int kontrol = 0;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override { draw_upright(*this); }

 protected:
  const char* next_ = "spp";
  double offset_ = 10;
};
class spp : public super_splitter {  // fires three splt, 4 degrees apart
 public:
  void on_create() override;
};
// The last stage: contact gives `explation` and size1.
class splt : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override { draw_upright(*this); }
};

void register_splitter_kinds(KindTable& table);

}  // namespace korv
