/*
 * An empty build_fonts: calling it adds no font to Assets.
 */
#include "art/art.h"

namespace korv::art {

void build_fonts(Assets&, const FontRasterizer&) {}

}  // namespace korv::art
