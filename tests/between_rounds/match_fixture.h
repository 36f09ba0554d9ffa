// A match between two battles: the screens between rounds registered, a match controller
// with its starting stock, and the trace collected.
#pragma once
#include <string>
#include <vector>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "between_rounds/scores.h"
#include "between_rounds/store.h"
#include "support/test_game.h"

namespace korv::testing {

struct MatchFixture {
  TestGame t;
  cannoncontroller* cc;
  std::vector<std::string> events;

  explicit MatchFixture(std::uint64_t seed = 1) : t(seed) {
    Game& g = *t;
    g.add_screen("menu", [](Game&) {});
    g.add_screen("room_game", [](Game&) {});
    g.add_screen("scores", build_scores);
    g.add_screen("store", build_store);
    g.start("menu");
    cc = g.create<cannoncontroller>(11, 11);
    g.trace().listen([this](const std::string& line) { events.push_back(line); });
  }
  // Opens a screen as a transition would, and lets its first frame run.
  void open(const std::string& screen) {
    t->goto_screen(screen);
    t.step();
  }
  // A tap (down and up) at (x, y) in the next frame.
  void press(double x, double y) {
    t.input.tap(t->frame_count(), x, y);
    t.step();
  }
  int count_events(const std::string& needle) const {
    int n = 0;
    for (const std::string& e : events) n += e.find(needle) != std::string::npos;
    return n;
  }
};

}  // namespace korv::testing
