#include "platform/x_events.h"

#ifdef KORV_X_PICTURE
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace korv::platform {

#ifdef KORV_X_PICTURE
void* x_display_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it is set before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

bool x_events_waiting(void* display) {
  return !display || XEventsQueued(static_cast<Display*>(display), QueuedAfterFlush) > 0;
}
#else
void* x_display_of(SDL_Window*) { return nullptr; }
bool x_events_waiting(void*) { return true; }
#endif

}  // namespace korv::platform
