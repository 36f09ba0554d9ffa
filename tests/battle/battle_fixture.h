// A battle opened on its own, as `--screen room_game` opens it: a fresh match with the
// controller's defaults, both tanks settled on the hillside.
#pragma once
#include <string>
#include <vector>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/room_game.h"
#include "battle/tank_body.h"
#include "runtime/math.h"
#include "support/test_game.h"

namespace korv::testing {

struct Battle {
  explicit Battle(std::uint64_t seed = 7) : t(seed) {
    t->add_screen("room_game", build_room_game);
    t->add_screen("scores", [](Game&) {});
    t->trace().listen([this](const std::string& line) { log.push_back(line); });
    t->start("room_game");
    t.step(120);  // both tanks have dropped onto the ground
  }
  Game& game() { return *t; }
  Globals& g() { return globals(*t); }
  tank* player() { return t->first<tank>(); }
  enemy* computer() { return t->first<enemy>(); }
  cannoncontroller& ctl() { return *t->first<cannoncontroller>(); }
  // The point blast damage is measured from: 9 px out of the hull.
  static double hit_x(const Instance& i, double tilt) { return i.x + lengthdir_x(9, tilt + 90); }
  static double hit_y(const Instance& i, double tilt) { return i.y + lengthdir_y(9, tilt + 90); }
  // Lines of the match log that name the event `ev`.
  std::vector<std::string> events(const std::string& ev) const {
    std::vector<std::string> v;
    for (auto& l : log)
      if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) v.push_back(l);
    return v;
  }

  TestGame t;
  std::vector<std::string> log;
};

}  // namespace korv::testing
