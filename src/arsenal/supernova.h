// Supernova ("sno"): on contact three meteors fall from 480 to 560 px above the impact.
//
// - supernova1: standard flight with a glowing tail; on contact `explation`, `snd_missile`
//   and the meteors fire1 (x - 25, y - 505), fire2 (x + 25, y - 480), fire3 (x, y - 560).
// - meteor (fire1, fire2, fire3): straight down at 2 px a frame without gravity, drifting
//   with the wind, shown by the arrow while above the screen, with the same tail; on
//   contact `explation` and a size2 explosion.
#pragma once
#include "arsenal/contact_bomb.h"

namespace korv {

class KindTable;

// What the supernova and its meteors share: the glowing tail.
class glowing_body : public contact_bomb {
 public:
  void on_create() override;
  void on_destroy() override;

 protected:
  void in_flight() override;

 private:
  Handle glow_ = noone;
};

class supernova1 : public glowing_body {
 public:
  void on_create() override;

 private:
  void on_contact() override;
};

class meteor : public glowing_body {
 public:
  void on_create() override;

 private:
  void on_contact() override;
};
class fire1 : public meteor {};
class fire2 : public meteor {};
class fire3 : public meteor {};

void register_supernova_kinds(KindTable& table);

}  // namespace korv
