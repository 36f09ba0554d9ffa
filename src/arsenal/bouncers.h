// Bouncing bombs: five size1 explosions each, hopping between them. The Bounce Bomb hops
// straight up and digs one spot; the Bounce Gun drifts with the wind, hops sideways and
// shoots at any tank it falls near.
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// Standard flight without wind drift, a `trail` puff every update. A contact while `fall`
// is 1 gives `explation` and size1; with explosions left (`bo`) it hops up at 2 px a frame
// and ignores contact for 10 frames; the fifth ends it.
class bouncy_bomb : public weapon_body {
 public:
  int bo = 5;
  int fall = 1;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override { draw_flying(*this); }

 protected:
  virtual void hop();  // the bounce after an explosion with more to come
  bool drifts_ = false;
};

// A bouncy_bomb with wind drift and random hops (up 1..3, sideways by the table of its
// bounce), and a gun: while falling, and at most once per 30 frames (`control`), it fires a
// `shooter` at 3 px a frame at the first tank within 180 px, the player's first.
class crazy_bouncy : public bouncy_bomb {
 public:
  int control = 1;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;

 protected:
  void hop() override;
};

// The Bounce Gun's bullet: straight, no gravity, standard bounds. On the ground or the
// base strip: `snd_expkisa` and size10; inside a tank: `boomshot` and size10 (both, when both).
class shooter : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override { draw_upright(*this, false); }
};

void register_bouncer_kinds(KindTable& table);

}  // namespace korv
