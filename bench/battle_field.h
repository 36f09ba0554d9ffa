// A battle of seed 3 on the null canvas, two seconds in: both tanks on the ground and the
// wind drawn. The battle benchmarks time frames of it.
#pragma once
#include <memory>

#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"
#include "runtime/input.h"

namespace korv::bench {

struct Field {
  NullBackend null;
  Canvas canvas{null};
  RecordingAudio audio{&platform::shared_assets()};
  NoInput input;
  std::unique_ptr<Game> game;

  Field() {
    game = std::make_unique<Game>(Backends{&platform::shared_assets(), &canvas, &audio, &input}, 3);
    install_screens(*game);
    game->start("room_game");
    for (int i = 0; i < 120; ++i) frame();
  }
  void frame() {
    game->frame();
    game->draw();
  }
};

}  // namespace korv::bench
