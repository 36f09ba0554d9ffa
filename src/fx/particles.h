// Particle systems: typed particles and region emitters (filled in by the effects work).
#pragma once
