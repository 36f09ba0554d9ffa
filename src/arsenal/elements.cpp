/*
 * Passes one table through the nine families' own registration functions, so the caller needs none
 * of their headers; a new family of element weapons joins the others by adding its call here.
 */
#include "arsenal/elements.h"

#include "arsenal/acid_nuke.h"
#include "arsenal/fire.h"
#include "arsenal/frogs.h"
#include "arsenal/lightning.h"
#include "arsenal/napalm.h"
#include "arsenal/ricochet.h"
#include "arsenal/supernova.h"
#include "arsenal/volcano.h"
#include "arsenal/weather.h"

namespace korv {

void register_element_kinds(KindTable& table) {
  register_fire_kinds(table);
  register_napalm_kinds(table);
  register_acid_nuke_kinds(table);
  register_frog_kinds(table);
  register_ricochet_kinds(table);
  register_weather_kinds(table);
  register_lightning_kinds(table);
  register_supernova_kinds(table);
  register_volcano_kinds(table);
}

}  // namespace korv
