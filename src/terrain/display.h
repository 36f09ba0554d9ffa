// The crater board `display`: ten slots of crater requests (centre, radius, flex), always
// searched 1 to 10. An explosion posts a request when it is created and releases it when
// it ends; every frame the terrain digs each active request a little deeper (ground.h).
#pragma once
#include <array>

#include "runtime/instance.h"

namespace korv {

struct CraterSlot {
  int active = 0;
  double cx = 0, cy = 0;
  double radius = 0;
  double flex = 0;
};

// What a poster of crater requests carries besides its position.
struct CraterPoster {
  double r = 0;    // radius
  double f = 0;    // flex: larger digs more slowly
  int bullet = 0;  // the slot it holds, 1..10, or 0 for none
};

class display : public Instance {
 public:
  static constexpr int kSlots = 10;
  std::array<CraterSlot, kSlots + 1> slot{};  // slot[1]..slot[10]; slot[0] unused

  void on_create() override { visible = false; }
};

// Takes the first free slot for the poster at (self.x, self.y) with its r and f and keeps
// its number in `bullet`. With all ten taken (or no board) nothing changes.
void ground_hit(Instance& self, CraterPoster& poster);
// Frees the poster's slot (1..10); with bullet 0 nothing happens. `bullet` stays as it was.
void ground_reset(Instance& self, const CraterPoster& poster);

// A crater marker: posts radius 40, flex 9 and releases it 10 frames later, then goes.
class haritaa : public Instance, public CraterPoster {
 public:
  void on_create() override;
  void on_alarm(int index) override;
};

}  // namespace korv
