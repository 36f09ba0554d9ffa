// Napalm Bomb ("nb"): two fire fronts run from the impact, leaving burning napalm.
//
// - napalm_bomb: standard flight; an exhaust from its 12th frame; on contact `snd_napalm`
//   and two FBSpread where it struck.
// - FBSpread: a fire front. The first of a pair runs left, the second right, 1 px a frame
//   for 50 frames along the terrain (climbing it, keeping its height where it falls away),
//   dropping a `flames` on about half of its frames. Each sets `kontrol21` to 0.
// - flames: burning napalm, 300 frames on the ground (power 2). A flame inside a tank when
//   it is 60, 120, 180 or 240 frames old deals the next of the strike's four ticks,
//   counted in `kontrol21`. It throws up sparks.
// - firespark: the sparks, decorative. They all live in one firespark_layer, so a busy
//   napalm field costs one instance, not hundreds.
#pragma once
#include <vector>

#include "arsenal/contact_bomb.h"
#include "runtime/random.h"

namespace korv {

class KindTable;

class napalm_bomb : public contact_bomb {
 public:
  void on_create() override;
  void on_destroy() override;
  void on_alarm(int index) override;

 private:
  void on_contact() override;
  void in_flight() override;
  Handle exhaust_ = noone;
};

class FBSpread : public other_projectile {
 public:
  int life = 50;
  double ox = 0, dx = 0, d = -1;
  void on_create() override;
  void on_step() override;
  void on_draw() override {}
};

class flames : public other_projectile {
 public:
  int life = 300;
  double pwr = 2;
  void on_create() override;
  void on_step() override;
};

// One spark: plain data, stepped and drawn by the layer.
struct firespark {
  float x, y, dy, ay;
  int life;
};

class firespark_layer : public Instance {
 public:
  void on_create() override;
  void on_step() override;         // each spark: gone when life < 0, else life -1, y += dy, dy += ay
  void on_draw() override;         // its sprite at an image chosen anew each frame, 0 to 4
  void add(double px, double py);  // a spark at px + u(5) - 2.5 with its random motion
  int count() const { return static_cast<int>(sparks_.size()); }

 private:
  std::vector<firespark> sparks_;
  Random look_;  // the images' flicker, apart from the game's random source: drawing changes no rule
};

// Creates one spark at (x, y) in the battle's spark layer, making the layer when needed.
void create_firespark(Game& game, double x, double y);

void register_napalm_kinds(KindTable& table);

}  // namespace korv
