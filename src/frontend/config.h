// The values a release of the game is configured with when it is built: the advertising
// account's banner unit, the game's page in the application store and the address players
// write to. The two addresses are CMake cache variables (KORV_STORE_PAGE,
// KORV_CONTACT_ADDRESS, README), empty unless given: a build without them shows no
// store-page panel and no contact line, rather than an address that leads nowhere.
// They are the only settings of the game; everything else is fixed by its rules.
#pragma once
#include <string>

#include "runtime/game.h"

#ifndef KORV_STORE_PAGE
#define KORV_STORE_PAGE ""
#endif
#ifndef KORV_CONTACT_ADDRESS
#define KORV_CONTACT_ADDRESS ""
#endif

namespace korv::config {

inline constexpr const char* kBannerUnitId = "korvinelda-menu-banner";
inline constexpr const char* kStorePage = KORV_STORE_PAGE;
inline constexpr const char* kContactAddress = KORV_CONTACT_ADDRESS;

// The addresses one game shows, the build's unless a test gives its own.
struct Addresses {
  std::string store_page = kStorePage;
  std::string contact = kContactAddress;
};
inline Addresses& addresses(Game& game) { return game.state<Addresses>(); }

}  // namespace korv::config
