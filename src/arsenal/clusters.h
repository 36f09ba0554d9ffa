// Cluster (splits in flight into five bomblets as soon as it falls faster than 1 px a
// frame) and Cluster Bomb (throws three bomblets up where it lands); the bomblet `object164`.
#pragma once
#include "arsenal/body.h"

namespace korv {

class KindTable;

// Red puffs. Contact: `explation`, size2. Falling faster than 1: `snd_shot` and five
// object164 at its speed, at d, d-6, d-12, d+6, d+12. Both in one frame when both hold.
class cluster_bomb : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// Red puffs. Contact: `snd_expkisa`, size1.
class object164 : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

// Red puffs. Contact: `explation`, size2, and three object164 of speed 2 from just above:
// (x-1, y-5) at 110, (x, y-5) at 87, (x+1, y-5) at 80.
class cluster2_bomb : public weapon_body {
 public:
  void on_create() override;
  void on_step() override;
  void on_draw() override;
};

void register_cluster_kinds(KindTable& table);

}  // namespace korv
