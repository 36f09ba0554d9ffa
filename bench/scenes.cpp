// The frame cost of the busiest scenes: update plus a whole software-rendered frame, the
// median and the worst frame of each. The scenes: a Color Bomb's two rings, a Fire Bomb II
// burning, a Napalm Bomb's fronts, a Mirv's smoke (each from its blast until it dies down,
// or 15 s), the title animation and the store page.
//   bench_scenes            prints one line per scene
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/turn.h"
#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "platform/software_target.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace {

using namespace korv;
using Clock = std::chrono::steady_clock;

struct Scene {
  platform::SoftwareTarget target;
  Canvas canvas{target.backend()};
  RecordingAudio audio{&platform::shared_assets()};
  NoInput input;
  std::unique_ptr<Game> game;
  bool blast = false;

  explicit Scene(const std::string& screen) {
    game = std::make_unique<Game>(Backends{&platform::shared_assets(), &canvas, &audio, &input}, 3);
    install_screens(*game);
    game->trace().listen([this](const std::string& l) {
      if (l.find("\"ev\":\"explosion\"") != std::string::npos) blast = true;
    });
    game->start(screen);
  }
  // One frame as the window has it: update, draw, every pixel on the software renderer.
  double frame_ms() {
    auto t0 = Clock::now();
    game->frame();
    game->draw();
    target.pixel(0, 0);  // waits for the renderer to finish the frame
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) frame_ms();
  }
};

struct Figure {
  std::string name;
  std::vector<double> ms;
};

void report(const Figure& f) {
  std::vector<double> v = f.ms;
  if (v.empty()) {
    std::printf("%-26s   (no frames)\n", f.name.c_str());
    return;
  }
  std::sort(v.begin(), v.end());
  std::printf("%-26s %6zu frames   median %6.2f ms   worst %6.2f ms\n", f.name.c_str(), v.size(), v[v.size() / 2],
              v.back());
}

// A weapon dropped onto the middle of the hillside; the frames from its first blast until
// no shell, fire or front is left (at least 2 s), at most 15 s.
Figure weapon(const std::string& title, const std::string& kind) {
  Scene s("room_game");
  s.run(120);  // both tanks down, the wind drawn
  Handle shell = shoot(*s.game, kind, 420, 60, 280, 2)->id();
  Figure f{title, {}};
  for (int i = 0; i < 60 * 30 && f.ms.size() < 60 * 15; ++i) {
    double ms = s.frame_ms();
    if (!s.game->find(shell)) s.blast = true;  // it struck
    if (s.blast) f.ms.push_back(ms);
    if (s.blast && f.ms.size() > 120 && ready(*s.game)) break;
  }
  return f;
}

Figure screen(const std::string& title, const std::string& name, int frames) {
  Scene s(name);
  Figure f{title, {}};
  for (int i = 0; i < frames; ++i) f.ms.push_back(s.frame_ms());
  return f;
}

}  // namespace

int main() {
  korv::platform::shared_assets();
  report(weapon("Color Bomb (two rings)", "color_bomb"));
  report(weapon("Fire Bomb II (burning)", "fire2_bomb"));
  report(weapon("Napalm Bomb (fronts)", "napalm_bomb"));
  report(weapon("Mirv (its smoke)", "bomb_mirv"));
  report(screen("title animation", "title", 600));
  report(screen("store page", "store", 600));
  return 0;
}
