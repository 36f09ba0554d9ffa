// The front-end text style: headings and labels of the menu screens in the large font,
// RGB (80, 72, 62) over a one-pixel black outline.
#pragma once
#include <string>

#include "runtime/color.h"
#include "runtime/instance.h"

namespace korv {

inline constexpr Color kFrontTextColor{80, 72, 62};

// Draws at (x, y) with the canvas's current alignment and opacity; the font goes back to
// the normal text font `create` afterwards, as every outlined-text helper of the game does.
void draw_front_text(Instance& self, double x, double y, const std::string& text);

}  // namespace korv
