/*
 * Carries the window's size and state between the settings store and the live window, with the row
 * names as the link: reading and writing both use the same four strings.
 */
#include "platform/window_memory.h"

#include <algorithm>

namespace korv::platform {

std::vector<SettingKey> window_keys() {
  return {
      number_key("window_width", 200, 16384, 800),
      number_key("window_height", 120, 16384, 480),
      number_key("window_fullscreen", 0, 1, 0),
      number_key("window_maximized", 0, 1, 0),
  };
}

WindowPlacement placement_from(const SettingsStore& s) {
  WindowPlacement p;
  p.width = static_cast<int>(s.number("window_width"));
  p.height = static_cast<int>(s.number("window_height"));
  p.fullscreen = s.number("window_fullscreen") == 1;
  p.maximized = s.number("window_maximized") == 1;
  // A window remembered from a bigger screen than this one fits on this one.
  SDL_Rect area;
  // When SDL can't tell the area, the stored size stands; 1600 x 700 on a usable 1366 x 728
  // becomes 1366 x 700.
  if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
    p.width = std::min(p.width, area.w);
    p.height = std::min(p.height, area.h);
  }
  return p;
}

void note_placement(SDL_Window* window, SettingsStore& s) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  // SDL's desktop full screen contains this bit too, so one test catches both kinds.
  const bool full = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  const bool maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  s.set("window_fullscreen", full ? 1L : 0L);
  // A minimized window says nothing of the size the player wants.
  if (full || (flags & SDL_WINDOW_MINIMIZED)) return;
  s.set("window_maximized", maximized ? 1L : 0L);
  // SDL would now give the maximized size, overwriting the one to restore.
  if (maximized) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  s.set("window_width", static_cast<long>(w));
  s.set("window_height", static_cast<long>(h));
}

}  // namespace korv::platform
