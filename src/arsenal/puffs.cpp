/*
 * Leaves short-lived puffs behind flying bodies, all through one particle system per game. The
 * first puff creates it, and it destroys itself once empty; the next puff then finds its handle
 * stale and makes a new one.
 */
#include "arsenal/puffs.h"

#include "fx/particles.h"
#include "runtime/assets.h"

namespace korv {

namespace {

// These values are passed to emit as type indices, so their order must match the add_type calls in
// on_create.
enum PuffType { kTrailball, kTrailes, kTrail };

// Shape::Disc is 64 px across at size 1.
constexpr double kDiscRadius = 32;

class puff_system : public fx::ParticleSystem {
 public:
  void on_create() override {
    depth = 1;  // just beneath the bodies that leave them
    cap = 6000;
    const Assets& a = assets();
    // Shrinking by 0.03 over 34 frames uses up the whole size, so the puff vanishes as its life
    // ends.
    add_type(fx::ParticleType{.shape = fx::Shape::Sprite, .sprite = a.sprite("spr_trailball"),
                              .size = {1, 1, -0.03}, .alpha = {0.6, 0.6 - 0.01 * 17, 0.6 - 0.01 * 34},
                              .additive = true, .life = {34, 34}});
    add_type(fx::ParticleType{.shape = fx::Shape::Sprite, .sprite = a.sprite("spr_trailes"),
                              .size = {1, 1, -0.05}, .alpha = {1, 0.5, 0}, .life = {20, 20}});
    // The radius starts at 6 px and loses 0.1 px a frame, ending near 1 px after 50 frames.
    add_type(fx::ParticleType{.shape = fx::Shape::Disc, .size = {6 / kDiscRadius, 6 / kDiscRadius, -0.1 / kDiscRadius},
                              .alpha = {0.05, 0.05, 0.05}, .life = {50, 50}});
  }
  void on_step() override {
    // The base step runs first so that the count below reflects this frame's expired particles.
    fx::ParticleSystem::on_step();
    if (count() == 0) destroy();
  }
};

struct PuffSystem {
  Handle h = noone;
};

void puff(Game& game, double x, double y, int type, Color tint) {
  Handle& h = game.state<PuffSystem>().h;
  auto* sys = game.find_as<puff_system>(h);
  if (!sys) {
    sys = game.create<puff_system>(0, 0);
    h = sys->id();
  }
  sys->emit(x, y, type, 1, tint);
}

}  // namespace

void trailball(Game& game, double x, double y, Color color) { puff(game, x, y, kTrailball, color); }
void trailes(Game& game, double x, double y) { puff(game, x, y, kTrailes, c_white); }
void trail(Game& game, double x, double y) { puff(game, x, y, kTrail, c_white); }

// Draws from the game's own random source, so each call moves that sequence on.
Color festive_color(Game& game) {
  return game.rng().choose({c_red, c_blue, c_fuchsia, c_yellow, c_orange});
}

}  // namespace korv
