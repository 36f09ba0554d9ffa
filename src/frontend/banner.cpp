#include "frontend/banner.h"

#include "battle/globals.h"
#include "frontend/config.h"
#include "runtime/services.h"

namespace korv {

void banner::on_create() {
  visible = false;  // the service draws the banner, not the game
  Services& s = services(game());
  if (!s.online() || !s.ads) return;
  Globals& g = globals(*this);
  g.BANNER_ID = config::kBannerUnitId;
  s.ads->initialise(g.BANNER_ID);
  s.ads->add_banner(g.BANNER_ID, kSizeType);
  s.ads->move_banner(kX, kY);
}

}  // namespace korv
