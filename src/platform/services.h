// The desktop's versions of the device services: the connectivity query, the advertising
// service and the store-page opener.
#pragma once
#include "runtime/game.h"
#include "runtime/services.h"

namespace korv::platform {

// Online when a network interface other than loopback is up and has an address.
class DesktopConnectivity final : public Connectivity {
 public:
  bool online() const override;
};

// Desktop builds have no banner network configured: every call is accepted and no banner
// ever appears, so the game looks and plays exactly as without one.
class DesktopAds final : public AdService {
 public:
  void initialise(const std::string&) override {}
  void add_banner(const std::string&, int) override {}
  void move_banner(double, double) override {}
};

// Opens the address in the desktop's browser.
class DesktopLinks final : public LinkOpener {
 public:
  void open_store_page(const std::string& address) override;
};

// Points the game's Services at the desktop's (which live as long as the process).
void install_desktop_services(Game& game);

}  // namespace korv::platform
