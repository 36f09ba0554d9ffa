// The exit confirmation of the results screen: "Exit" with a cancel and a confirm button,
// centred on the screen. Confirm abandons the match and opens the main menu; cancel
// closes the dialog. At most one is open at a time (the opener checks).
#pragma once
#include "runtime/instance.h"

namespace korv {

class message_exit : public Instance {
 public:
  void on_create() override;  // x, y: the centre
  void on_step() override;
  void on_draw() override;
};

}  // namespace korv
