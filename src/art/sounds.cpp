#include "art/art.h"

namespace korv::art {

void synth_sounds(Assets&) {}

}  // namespace korv::art
