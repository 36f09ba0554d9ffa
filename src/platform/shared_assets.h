// The game's assets, built once per process on first use (thread-safe) and then shared.
#pragma once
#include "runtime/assets.h"

namespace korv::platform {

const Assets& shared_assets();

}  // namespace korv::platform
