// The link from the store to the game's page in the platform's application store. The
// address is a setting of the game; the platform supplies the opener (none headless).
#pragma once
#include <functional>
#include <string>

#include "runtime/game.h"

namespace korv {

inline constexpr const char* kStorePageAddress = "https://play.google.com/store/apps/details?id=com.korvinelda.game";

struct StoreLink {
  std::function<void(const std::string& address)> open;
};

// Opens the store page through the platform's opener, if any; leaves a "store_page" trace line.
void open_store_page(Game& game);

}  // namespace korv
