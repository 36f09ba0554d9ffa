// The Mirv: a bomb that streams black smoke behind it and, where it lands, leaves a
// flickering charge (`bomb`) whose hidden, quick size2 blast goes off ten frames later.
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// Standard flight; every frame `number` smoke particles from the 10 px segment across it,
// blown opposite to its motion. On contact: `explation`, gone, a `bomb` at that point.
class bomb_mirv : public weapon_body {
 public:
  int number = 6;
  void on_create() override;
  void on_step() override;
  void on_draw() override { draw_flying(*this); }
  void on_destroy() override;

 private:
  Handle smoke_ = noone;
};

// Stands still for 30 frames flashing black, yellow and red; at its 10th frame (`sayac`)
// a size2 explosion that is not drawn and animates at 1 image a frame; silver smoke as it goes.
class bomb : public weapon_body {
 public:
  int sayac = 0;
  void on_create() override;
  void on_step() override;
  void on_alarm(int index) override;
  void on_draw() override {}
};

void register_mirv_kinds(KindTable& table);

}  // namespace korv
