// What the window's X connection holds for SDL's event pump, asked without the pump.
#pragma once

struct SDL_Window;

namespace korv::platform {

// The X display (Display*) the window is on, or null (another video driver, or a build
// without X11).
void* x_display_of(SDL_Window* window);
// Sends what waits to be sent and reads what the server sent, as SDL's pump does first:
// true when an event waits (or the display is null).
bool x_events_waiting(void* display);

}  // namespace korv::platform
