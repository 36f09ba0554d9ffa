// Ready-made one-shot effects: an expanding ring that fades, a puff of rising smoke, and
// a bright flare flash, each in three sizes, made with one call:
//   fx::effect(game(), fx::Effect::Ring, fx::Size::Medium, x, y, c_red);
// Effects are decorative particles: nothing waits for them or counts them. The effects
// of one layer share one particle system, made on demand, which removes itself once its
// last effect is done (and goes with its screen like any other instance).
#pragma once
#include <cstdint>

#include "fx/particles.h"

namespace korv::fx {

enum class Effect : std::uint8_t { Ring, Smoke, Flare };
enum class Size : std::uint8_t { Small, Medium, Large };
// Above the whole scene, or beneath it.
enum class Layer : std::uint8_t { Above, Below };
inline constexpr double kAboveDepth = -1000000;
inline constexpr double kBelowDepth = 1000000;

void effect(Game& game, Effect e, Size s, double x, double y, Color c, Layer layer = Layer::Above);

// One kind of effect in a system of the owner's own, drawn just beneath the owner (so
// what the owner draws shows over its effects): attach it once, then show effects in it
// with effect_in, and release it (fx::release) when the owner goes.
ParticleSystem* attach_effect(Instance& owner, Effect e, Size s);
void effect_in(ParticleSystem& system, Effect e, Size s, double x, double y, Color c);

// The particle system that holds one layer's effects.
class EffectSystem : public ParticleSystem {
 public:
  explicit EffectSystem(Layer l);
  const Layer layer;
  void on_step() override;  // and removes itself when nothing is left
};

}  // namespace korv::fx
