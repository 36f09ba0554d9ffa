// The hillside `ground`: 82 heights at 10 px steps (sample i at x = 10 i; the last at
// x = 810), made at battle start by a damped random walk of the land type of `Settings`,
// drawn every frame, and dug once a frame by the active requests of the crater board (just
// after the frame is drawn, at the head of the next one).
// Also `Settings`, which chooses the land type and creates the board, and the base strip
// `haritasinir` at y 406 that shells explode on and tanks rest on.
#pragma once
#include <array>
#include <vector>

#include "runtime/color.h"
#include "runtime/image.h"
#include "runtime/instance.h"

namespace korv {

inline constexpr int kSamples = 82;
inline constexpr double kStripTop = 406;  // top edge of the base strip (screen height - 74)

class Settings : public Instance {
 public:
  int landtype = 2;  // 0: random 1..levels, else that land type
  int levels = 8;
  void on_create() override;  // creates the crater board
};

class ground : public Instance {
 public:
  std::array<double, kSamples> h{};  // surface y of each sample
  int land = 2;
  double zzm = 300, r = 5, flex = 0.05, miny = 460, maxy = 100;
  double groundr = 0, groundg = 100, groundb = 0;

  void on_create() override;  // worldGravity 0.04, shootround 0, then generate()
  void on_step() override;    // Backspace opens the pause menu
  void on_draw() override;    // the hillside (repainted only where it changed)
  void on_alarm(int index) override;  // every frame: the crater deformation
  static constexpr int kStripWidth = 64;
  // A new hillside for land type `type` (1..8) by the damped random walk.
  void generate(int type);
  // Applies every active crater request once (damflex 1.5).
  void deform();
  // The painted hillside as last drawn (hillside_art.h).
  const Image& layer() const { return layer_; }
  // The strips it is shown in, left to right from screen x -kHillBleed, one every
  // kStripWidth px, each one column wider (its neighbour's first).
  const std::vector<Image>& strips() const { return strips_; }

 private:
  // The painted hillside, redrawn only when the heights have changed since it was made,
  // and shown in upright strips of kStripWidth px: a crater changes the few strips over it,
  // and only their pictures change (the window draws again only what changed).
  Image layer_;
  std::vector<Image> strips_;
  std::array<double, kSamples> layer_h_{};
  bool layer_ok_ = false;
  void paint_layer();
};

// Surface height under x: h(0) left of the screen, linear between samples, h(80) from
// x 800 on. Without a terrain: the strip's top.
double find_ground(const Game& game, double x);
// Surface rise per pixel under x (positive where it climbs to the right); 0 outside 0..800.
double find_slope(const Game& game, double x);

// The base strip, stretched across the screen and tinted dark green.
class haritasinir : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

}  // namespace korv
