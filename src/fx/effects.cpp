#include "fx/effects.h"

namespace korv::fx {

namespace {

// The live effect system of each layer, found again by handle.
struct EffectSystems {
  Handle above = noone, below = noone;
};

struct Look {
  ParticleType type;
  int count;       // particles per effect
  double spread;   // radius of the ellipse they start in
};

// Type id = effect * 3 + size, in the order of the enums.
Look look(Effect e, Size s) {
  int i = static_cast<int>(s);
  switch (e) {
    case Effect::Ring: {
      // One ring that races out and slows to a fade.
      const double start[] = {0.15, 0.3, 0.5}, grow[] = {0.05, 0.075, 0.11};
      const int life[] = {20, 24, 30};
      return {ParticleType{.shape = Shape::Ring, .size = {start[i], start[i], grow[i]}, .alpha = {1, 0.7, 0},
                           .life = {life[i], life[i]}},
              1, 0};
    }
    case Effect::Smoke: {
      // A few lumpy puffs that drift upwards, swell, turn slowly and thin out.
      const double lo[] = {0.15, 0.25, 0.4}, hi[] = {0.3, 0.45, 0.7}, grow[] = {0.006, 0.01, 0.014};
      const double rise[] = {1.2, 1.6, 2.0}, spread[] = {4, 10, 22};
      const int count[] = {6, 10, 16}, life_lo[] = {30, 40, 50}, life_hi[] = {45, 60, 75};
      return {ParticleType{.shape = Shape::Smoke, .size = {lo[i], hi[i], grow[i]}, .alpha = {0.7, 0.5, 0},
                           .speed = {rise[i] * 0.5, rise[i], -rise[i] / 150}, .direction = {65, 115},
                           .orientation = {0, 360, 0.8}, .life = {life_lo[i], life_hi[i]}},
              count[i], spread[i]};
    }
    case Effect::Flare: {
      // A short bright star that shrinks as it fades; each flash turned anew, so a flare
      // shown every frame flickers.
      const double size[] = {0.6, 1.1, 1.8};
      const int life[] = {10, 14, 18};
      return {ParticleType{.shape = Shape::Flare, .size = {size[i], size[i], -size[i] / (2 * life[i])},
                           .alpha = {1, 0.6, 0}, .orientation = {0, 360}, .life = {life[i] - 2, life[i]}},
              1, 0};
    }
  }
  return {ParticleType{}, 0, 0};
}

constexpr Effect kEffects[] = {Effect::Ring, Effect::Smoke, Effect::Flare};
constexpr Size kSizes[] = {Size::Small, Size::Medium, Size::Large};

}  // namespace

EffectSystem::EffectSystem(Layer l) : layer(l) {
  depth = l == Layer::Above ? kAboveDepth : kBelowDepth;
  cap = 4000;
  for (Effect e : kEffects)
    for (Size s : kSizes) add_type(look(e, s).type);
}

void EffectSystem::on_step() {
  ParticleSystem::on_step();
  if (count() == 0) destroy();
}

namespace {
void show(ParticleSystem& sys, int type, const Look& l, double x, double y, Color c) {
  Emitter where = l.spread > 0 ? Emitter::ellipse(x - l.spread, y - l.spread, x + l.spread, y + l.spread, Spread::Bell)
                               : Emitter::point(x, y);
  sys.emit(where, type, l.count, c);
}
}  // namespace

void effect(Game& game, Effect e, Size s, double x, double y, Color c, Layer layer) {
  auto& systems = game.state<EffectSystems>();
  Handle& h = layer == Layer::Above ? systems.above : systems.below;
  auto* sys = game.find_as<EffectSystem>(h);
  if (!sys) {
    sys = game.create<EffectSystem>(0, 0, layer);
    h = sys->id();
  }
  show(*sys, static_cast<int>(e) * 3 + static_cast<int>(s), look(e, s), x, y, c);
}

ParticleSystem* attach_effect(Instance& owner, Effect e, Size s) { return attach(owner, look(e, s).type); }

void effect_in(ParticleSystem& system, Effect e, Size s, double x, double y, Color c) {
  show(system, 0, look(e, s), x, y, c);
}

}  // namespace korv::fx
