// The Fountain: a bomb that bursts where it lands and throws ten small bombs up out of
// the crater like water from a spring.
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// A `trailes` spark before every update. Contact: `explation`, size2, and ten `fountain`
// from about (x, y - 4), each rising at 2 to 4 px a frame and sideways by up to 0.2.
class fountain_bomb : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override { draw_flying(*this); }
};

// Blue puffs; contact: `snd_expkisa`, size1.
class fountain : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

void register_fountain_kinds(KindTable& table);

}  // namespace korv
