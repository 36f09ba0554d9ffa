#include "platform/shared_assets.h"

#include "art/art.h"

namespace korv::platform {

const Assets& shared_assets() {
  static const Assets assets = [] {
    Assets a;
    art::build_all(a, [](const std::uint8_t*, std::size_t, int, const std::string& name) {
      Font f;
      f.name = name;
      return f;
    });
    return a;
  }();
  return assets;
}

}  // namespace korv::platform
