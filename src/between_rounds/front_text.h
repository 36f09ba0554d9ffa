// The front-end text style: large outlined text, RGB (80, 72, 62) on a black outline, as
// the menu screens, the dialogs and the results screen write their headings and labels.
#pragma once
#include <string>

#include "runtime/instance.h"

namespace korv {

void front_text(Instance& self, double x, double y, const std::string& text);

}  // namespace korv
