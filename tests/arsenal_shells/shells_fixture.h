// A battle on a hillside of known shape, with both tanks parked at the left edge, for
// firing weapon bodies by hand and watching what they make.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/explosion.h"
#include "battle/globals.h"
#include "battle/room_game.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "support/test_game.h"
#include "terrain/ground.h"

namespace korv::testing {

struct Blast {
  int size;  // 1, 2 or 10
  double x, y;
  long frame;
};

struct Field {
  TestGame t;
  std::vector<Blast> blasts;
  std::set<Handle> seen;

  // `height(x)` gives the surface y at each sample's x.
  explicit Field(const std::function<double(double)>& height = [](double) { return 300.0; }, std::uint64_t seed = 11)
      : t(seed) {
    t->add_screen("room_game", build_room_game);
    t->add_screen("scores", [](Game&) {});
    t->start("room_game");
    shape(height);
    t.step(2);
    park(30, 90);
    t.step(60);  // the tanks settle where they were put
    g().turn = 1;  // the computer's shot resolving: nobody fires meanwhile
    g().windspeed = 0;
  }
  Globals& g() { return globals(*t); }
  void shape(const std::function<double(double)>& height) {
    ground* gr = t->first<ground>();
    for (int i = 0; i < kSamples; ++i) gr->h[static_cast<std::size_t>(i)] = height(i * 10.0);
  }
  void park(double player_x, double computer_x) {
    if (auto* p = t->first<tank>()) p->x = player_x;
    if (auto* e = t->first<enemy>()) e->x = computer_x;
  }
  // One frame, noting every explosion that appeared in it.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      t.step();
      for (auto* e : t->all<explosion_base>()) {
        if (!seen.insert(e->id()).second) continue;
        const int size = dynamic_cast<size1_explosion_parent*>(e)   ? 1
                         : dynamic_cast<size2_explosion_parent*>(e) ? 2
                         : dynamic_cast<size4_explosion_parent*>(e) ? 4
                                                                    : 10;
        blasts.push_back({size, e->x, e->y, t->frame_count()});
      }
    }
  }
  // Steps until the field is quiet; false if it is not within max frames.
  bool settle(int max = 3000) {
    for (int i = 0; i < max; ++i) {
      step();
      if (ready(*t)) return true;
    }
    return false;
  }
  // Steps (noting explosions) until pred() holds; false if it does not within max frames.
  bool until(const std::function<bool()>& pred, int max) {
    for (int i = 0; i < max; ++i) {
      if (pred()) return true;
      step();
    }
    return pred();
  }
  int count(int size) const {
    int n = 0;
    for (const Blast& b : blasts) n += b.size == size;
    return n;
  }
  Instance* fire(const std::string& kind, double x, double y, double dir, double speed) {
    return shoot(*t, kind, x, y, dir, speed);
  }
  int plays(const std::string& sound) const { return t.audio.count("play", sound); }
};

}  // namespace korv::testing
