// The plain shell of weapon "ss": a missile_parent with explode_type 1 and its own image.
// `stand_in_shell` is the same shell launched in place of a kind not built yet.
#pragma once
#include <string>

#include "battle/projectile.h"

namespace korv {

class KindTable;

class single_shot : public missile_parent {
 public:
  void on_create() override;
};

class stand_in_shell : public single_shot {
 public:
  std::string stands_for;  // the kind name it replaces
};

void register_single_shot_kinds(KindTable& table);

}  // namespace korv
