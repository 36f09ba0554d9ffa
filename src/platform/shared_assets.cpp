#include "platform/shared_assets.h"

#include "art/art.h"
#include "platform/font_raster.h"

namespace korv::platform {

const Assets& shared_assets() {
  // A function-local static: built by the first caller, thread-safe, then read-only.
  static const Assets assets = [] {
    Assets a;
    art::build_all(a, rasterize_font);
    return a;
  }();
  return assets;
}

}  // namespace korv::platform
