// A headless game holding the screens these tests visit; the main menu is an empty stand-in.
#pragma once
#include <string>

#include "frontend/credits.h"
#include "frontend/dropdown_control.h"
#include "frontend/title.h"
#include "support/test_game.h"

namespace korv::testing {

struct FrontGame : TestGame {
  explicit FrontGame(const std::string& first, std::uint64_t seed = 1) : TestGame(seed) {
    game->add_screen("title", build_title);
    game->add_screen("menu", [](Game&) {});
    game->add_screen("credit", build_credit);
    game->add_screen("room_dropdown", build_dropdown_screen);
    game->start(first);
  }
  const std::string& screen() const { return game->screen(); }
  int beeps() const { return audio.count("play", "ui_beep"); }
};

}  // namespace korv::testing
