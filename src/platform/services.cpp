/*
 * Judges connectivity from the system's interface list and hands every game the same service
 * objects.
 */
#include "platform/services.h"

#include <SDL2/SDL.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace korv::platform {

bool DesktopConnectivity::online() const {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // The first match ends the walk; an entry whose ifa_addr is null does not count.
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return up;
}

void DesktopLinks::open_store_page(const std::string& address) { SDL_OpenURL(address.c_str()); }

void install_desktop_services(Game& game) {
  // Static because the game is given their addresses, which must stay valid after this returns.
  static DesktopConnectivity connectivity;
  static DesktopAds ads;
  static DesktopLinks links;
  Services& s = services(game);
  s.connectivity = &connectivity;
  s.ads = &ads;
  s.links = &links;
}

}  // namespace korv::platform
