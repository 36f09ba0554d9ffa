// The front-end text style: large outlined text, RGB (80, 72, 62) on a black outline, as
// the menu screens, the dialogs and the results screen write their headings and labels.
#pragma once
#include <string>

#include "runtime/instance.h"

namespace korv {

// Fitted into `max_w` px when that is above 0.
void front_text(Instance& self, double x, double y, const std::string& text, double max_w = 0);
// A caption in the same colour, plain, in the smaller font `create`: a side's name over
// its score line.
void front_label(Instance& self, double x, double y, const std::string& text, double max_w = 0);

}  // namespace korv
