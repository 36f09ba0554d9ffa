// The 35 weapon icons of the selector (`spr_weapons`), one frame per weapon picture.
#pragma once
#include "runtime/assets.h"

namespace korv::art {

void paint_weapon_icons(Assets& a);

}  // namespace korv::art
