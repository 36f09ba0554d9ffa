// The game's icon, painted in the house style around the battle's own tank: a dusk tile
// with the hillside, the red tank and its shell's arc to a burst. The web page installs
// with it; any size, square.
#pragma once
#include "runtime/image.h"

namespace korv::art {

Image paint_icon(int size);

}  // namespace korv::art
