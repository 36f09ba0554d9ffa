// The tank as the battle paints it, in its sprites' own pixels: the hull 36 x 22 with its
// origin on the ground under the middle of the tracks (the gun point 14 px above it), the
// barrel 30 x 8 from its pivot at (4, 4), ten frames of recoil with 9 at rest. The sprites
// paint them pale and untinted, for the tank colour to tint; the game's icon paints them
// scaled up and coloured.
#pragma once
#include "art/painter.h"

namespace korv::art {

void paint_tank_hull(Painter& p, Ink tint);
void paint_tank_tracks(Painter& p);  // the steel tracks and wheels over the hull's own
void paint_tank_barrel(Painter& p, int frame, Ink tint);

}  // namespace korv::art
