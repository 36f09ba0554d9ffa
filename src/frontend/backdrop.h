// The tiled backdrop `background`: a screen that wants the patterned backdrop places one;
// it stands at (0, 0) and tiles its image over the whole screen from the top-left corner.
#pragma once
#include "runtime/instance.h"

namespace korv {

class background : public Instance {
 public:
  void on_create() override;
  void on_draw() override;
};

}  // namespace korv
