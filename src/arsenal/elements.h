// The element weapons' kinds, all registered by one call: fire (fire.h), napalm
// (napalm.h), rain and snow (weather.h), lightning (lightning.h), acid and nuke
// (acid_nuke.h), frogs (frogs.h), supernova (supernova.h), volcano (volcano.h) and the
// ricochet bombs (ricochet.h).
#pragma once

namespace korv {

class KindTable;

void register_element_kinds(KindTable& table);

}  // namespace korv
