// The values a release of the game is configured with: the advertising account's banner
// unit, the game's page in the application store and the address players write to.
// They are the only settings of the game; everything else is fixed by its rules.
// The addresses below are the reserved example domain until the game's own are registered.
#pragma once

namespace korv::config {

inline constexpr const char* kBannerUnitId = "korvinelda-menu-banner";
inline constexpr const char* kStorePage = "https://korvinelda.example/store";
inline constexpr const char* kContactAddress = "hello@korvinelda.example";

}  // namespace korv::config
