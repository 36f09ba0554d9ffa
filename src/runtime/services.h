// Services of the device around the game: is it online, the advertising banner, opening
// the game's page in the application store, saving the recording of the match, a buzz of
// the gamepad or the phone. The app installs the platform's versions at
// start-up (game.state<Services>()); a game without them is offline, shows no banner and
// opens no links, which is what the tests and the simulation want.
#pragma once
#include <string>

#include "runtime/game.h"

namespace korv {

class Connectivity {
 public:
  virtual ~Connectivity() = default;
  virtual bool online() const = 0;  // the device has a network connection now
};

// A banner-advertising service. Failures are the service's own business: the game never
// looks at them.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void initialise(const std::string& unit_id) = 0;
  virtual void add_banner(const std::string& unit_id, int size_type) = 0;
  virtual void move_banner(double x, double y) = 0;  // in the service's screen coordinates
};

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void open_store_page(const std::string& address) = 0;
};

// Hands the person the recording of the match being played, to keep (the browser page's
// download, when its address asks for a recording). Only the pause menu calls it, and it
// changes nothing in the match.
class RecordingKeeper {
 public:
  virtual ~RecordingKeeper() = default;
  virtual void keep() = 0;
};

// A gamepad's rumble, a phone's vibration.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void rumble(double strength, int ms) = 0;  // strength 0..1
};

// Not owned: the services outlive every game that uses them.
struct Services {
  Connectivity* connectivity = nullptr;
  AdService* ads = nullptr;
  LinkOpener* links = nullptr;
  RecordingKeeper* recording = nullptr;  // the pause menu offers to save it when there is one
  Haptics* haptics = nullptr;
  bool vibration = true;  // the player's vibration switch

  bool online() const { return connectivity && connectivity->online(); }
  // A buzz, when the player wants them and the device can.
  void buzz(double strength, int ms) const {
    if (vibration && haptics) haptics->rumble(strength, ms);
  }
};

inline Services& services(Game& g) { return g.state<Services>(); }

}  // namespace korv
