// The window's size and whether it was full screen or maximized, remembered between runs
// with the settings: the window opens as the player left it.
#pragma once
#include <SDL2/SDL.h>

#include <vector>

#include "runtime/settings.h"

namespace korv::platform {

struct WindowPlacement {
  int width = 800, height = 480;  // the window's size when neither full screen nor maximized
  bool fullscreen = false;
  bool maximized = false;
};

// The settings' rows for it.
std::vector<SettingKey> window_keys();
// The placement the settings hold, its size kept within the display's usable area.
WindowPlacement placement_from(const SettingsStore& s);
// Notes the window's placement now; its size only while it is neither full screen nor
// maximized, so that leaving either comes back to the size the player chose.
void note_placement(SDL_Window* window, SettingsStore& s);

}  // namespace korv::platform
