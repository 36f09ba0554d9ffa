/*
 * Sets up the plain shell: base creation first, then its explosion type and sprite.
 */
#include "arsenal/single_shot.h"

#include "arsenal/kinds.h"

namespace korv {

void single_shot::on_create() {
  missile_parent::on_create();
  explode_type = 1;
  set_sprite("spr_single_shot");
}

void register_single_shot_kinds(KindTable& table) { table.add<single_shot>("single_shot"); }

}  // namespace korv
