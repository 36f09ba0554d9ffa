// A settled battle to drop element weapons into: both tanks resting on the hillside, no
// wind, and the match log collected. `turn` is 1 (a computer's shot resolving), so the
// computer does not answer once the field is quiet; tests that care set it themselves.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/room_game.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "runtime/math.h"
#include "support/test_game.h"

namespace korv::testing {

struct Field {
  explicit Field(std::uint64_t seed = 7) : t(seed) {
    t->add_screen("room_game", build_room_game);
    t->add_screen("scores", [](Game&) {});
    t->trace().listen([this](const std::string& line) { log.push_back(line); });
    t->start("room_game");
    t.step(120);
    g().turn = 1;
    log.clear();
  }
  Game& game() { return *t; }
  Globals& g() { return globals(*t); }
  tank* player() { return t->first<tank>(); }
  enemy* computer() { return t->first<enemy>(); }
  // The point blast damage is measured from: 9 px out of the hull.
  static double hit_x(const enemy& e) { return e.x + lengthdir_x(9, e.tank_angle + 90); }
  static double hit_y(const enemy& e) { return e.y + lengthdir_y(9, e.tank_angle + 90); }

  // A body of kind K at (x, y) moving along `dir` at `speed` with the shells' gravity.
  template <class K>
  K* drop(double x, double y, double dir = 270, double speed = 0) {
    K* k = t->create<K>(x, y);
    k->motion_set(dir, speed);
    k->gravity = g().worldGravity;
    return k;
  }
  bool settle(int max_frames = 3000) {
    return t.step_until([&] { return ready(*t); }, max_frames);
  }

  // Frames of the damage events against "tank" or "enemy", and their points.
  struct Hit {
    long frame;
    double points;
  };
  std::vector<Hit> hits(const std::string& target) const {
    std::vector<Hit> v;
    for (const std::string& l : log) {
      if (l.find("\"ev\":\"damage\"") == std::string::npos) continue;
      if (l.find("\"target\":\"" + target + "\"") == std::string::npos) continue;
      v.push_back({number(l, "f"), static_cast<double>(number(l, "amount"))});
    }
    return v;
  }
  bool events_none(const std::string& ev) const {
    for (const std::string& l : log)
      if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) return false;
    return true;
  }
  static long number(const std::string& line, const std::string& key) {
    auto at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + key.size() + 3);
  }

  TestGame t;
  std::vector<std::string> log;
};

}  // namespace korv::testing
