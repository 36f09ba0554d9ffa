// The built-in particle images: white masks with soft edges, tinted by each particle's
// colour. They belong to the particle engine, not to any one screen, so they are painted
// here once on first use and shared read-only by every game in the process.
#pragma once
#include "runtime/image.h"

namespace korv::fx {

// One frame per built-in shape, in the order of fx::Shape (Disc .. Ring), each
// kShapeFrame pixels square with its origin at the centre.
inline constexpr int kShapeFrame = 128;
// A built-in shape at particle size 1 is this many pixels across.
inline constexpr double kShapeSize = 64;

const Sprite& shape_sheet();

}  // namespace korv::fx
